// The property editor's handlers: what each change of the user writes, and the factory the
// main window's Property command runs.

#include "client/dialogs/uFrmEditEss.h"

#include "client/dialogs/uDlgEnterPas.h"
#include "client/dialogs/uDlgTimePicker.h"
#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uAttributeValues.h"
#include "platform/core/messageseam.h"
#include "platform/ui/filedialogseam.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

namespace {

namespace Box = vardomel::MessageBoxSeam;

// Rows of the main value list whose ellipsis uploads a file, by the upload type.
constexpr int kUploadBodyRow = 1;
// The row number itself is the upload type, so UploadStartFolder and PropertyEditing::UploadFile
// receive 1 for the body and 2 for the thumbnail.
constexpr int kUploadThumbRow = 2;

} // namespace

// ---- codes, icon and status ----

void TfrmEditEss::cbxIconsChange(QObject* sender)
{
    // While the form fills its own controls, the combo signals must not be written back as user
    // changes.
    if (filling_)
        return;
    // One handler serves both boxes: a signal from the status box saves in mode 3, any other
    // sender saves the icon in mode 2.
    SaveProperties(sender == cbStatus ? 3 : 2);
}

void TfrmEditEss::ledMndatoryValidate(int row, const QString& /*text*/)
{
    if (filling_)
        return;
    // The typed text is not used here; SaveProperties reads every code value back from the list by
    // its key.
    SaveProperties(1, row);
}

void TfrmEditEss::SaveProperties(int mode, int editedRow)
{
    // A busy cache refuses every save, and a typed edit on a read-only row is dropped without a
    // reload.
    if (cache_.Busy || (mode == 1 && ledMndatory->IsRowReadOnly(editedRow)))
        return;
    // No status selected gives a null status, which is later passed on as status id -1.
    const TARCHPARAMETERS* status =
        cbStatus->currentIndex() < 0
            ? nullptr
            : cache_.ParameterCache.FindById(cbStatus->currentData().toInt());
    // A refused status change writes nothing and puts the box back on the object's current life
    // state.
    if (mode == 3 && (!status || !editing_.CanChangeStatus(*status))) {
        SelectStatus(editing_.LifeState());
        return;
    }
    QStringList texts;
    // A folder passes the four texts Code1 to Code4 and a document only the first, so codeKeys_
    // must hold at least that many keys.
    const int textCount = editing_.IsFolder() ? 4 : 1;
    for (int k = 0; k < textCount; ++k)
        texts << ledMndatory->ValueOf(codeKeys_[k]);
    // Whatever the mode, the current texts, icon index and status id are all handed over together.
    const int result =
        editing_.SaveProperties(texts, cbxIcons->currentIndex(), status ? status->PARAID : -1);
    ShowFailure(result);
    Reload(); // after a failure, the stored values come back
}

// ---- body and thumbnail ----

void TfrmEditEss::ledMndatoryEditButtonClick(int row)
{
    // Other rows' ellipsis buttons do nothing here.
    if (row == kUploadBodyRow || row == kUploadThumbRow)
        UploadFile(row);
}

QString TfrmEditEss::UploadStartFolder(int type) const
{
    // The stored local name has its backslashes turned into slashes first; for example
    // "C:\docs\plan.pdf" becomes "C:/docs/plan.pdf", and the result is a file path, not a folder.
    const QString stored = editing_.Document.DOCNAMELOCAL.str();
    const QFileInfo file(QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // A name with no separator at all, empty included, gives no usable place, so the dialog starts
    // in the work folder.
    if (!stored.contains(QLatin1Char('/')) && !stored.contains(QLatin1Char('\\')))
        return aboutBox_.WorkFolder;
    // For the thumbnail the file name gets a leading underscore: "C:/docs/plan.pdf" becomes
    // "C:/docs/_plan.pdf"; the body keeps "C:/docs/plan.pdf".
    const QString prefix = type == kUploadThumbRow ? QStringLiteral("_") : QString();
    return file.path() + QLatin1Char('/') + prefix + file.fileName();
}

void TfrmEditEss::UploadFile(int type)
{
    // Only a document that already has an id can take an upload, and never while the cache is
    // busy.
    if (!editing_.IsDocument() || cache_.Busy || editing_.Document.DOCID < 0)
        return;
    const QString file = vardomel::FileDialogSeam::OpenFileName(
        this, QString(), UploadStartFolder(type), QStringLiteral("All Files (*)"));
    // A cancelled dialog returns an empty name and nothing is uploaded.
    if (file.isEmpty())
        return;
    pnlStatText->setText(Tr("Is uploading ..."));
    const PropertyEditing::UploadOutcome outcome = editing_.UploadFile(file, type);
    // An empty file gets its own message; another negative result is shown only if the upload did
    // not show it already; a positive one reloads the window; zero changes nothing.
    if (outcome.Result == PropertyEditing::kEmptyFile)
        Box::Show(Tr("File length=0"), Box::Error, Box::Abort);
    else if (outcome.Result < 0 && !outcome.Shown)
        ShowFailure(outcome.Result);
    else if (outcome.Result > 0)
        Reload();
    // The status text is cleared on every path after the upload returns.
    pnlStatText->clear();
}

// ---- attributes ----

void TfrmEditEss::ledAtrbutesValidate(int row, const QString& text)
{
    if (filling_ || cache_.Busy)
        return;
    // Each row carries the attribute id as its data; a row whose id is not in the cache is
    // ignored.
    const TATTRIBUTES* stored = cache_.AttributeCache.FindById(ledAtrbutes->RowData(row).toInt());
    if (!stored)
        return;
    // The edit works on a copy, so the cached record stays as stored until the save.
    TATTRIBUTES edited;
    edited.CopyAttribute(*stored);
    const AttributeInput input = ApplyAttributeInput(edited, text);
    if (input.Result == AttributeInput::Invalid) {
        Box::Show(QLatin1Char('"') + text + lvwSubs_.Translate(input.ErrorText), Box::Error,
                  Box::Abort);
        // The stored text is put back with filling_ set, so SetValue does not run this handler
        // again; the previous flag is restored rather than cleared.
        const bool wasFilling = std::exchange(filling_, true);
        ledAtrbutes->SetValue(row, AttributeValueText(*stored));
        filling_ = wasFilling;
        return;
    }
    // An input that leaves the value as it was writes nothing.
    if (input.Result == AttributeInput::Changed)
        SaveAttributeAndRefill(edited);
}

void TfrmEditEss::ledAtrbutesEditButtonClick(int row)
{
    if (cache_.Busy)
        return;
    const TATTRIBUTES* stored = cache_.AttributeCache.FindById(ledAtrbutes->RowData(row).toInt());
    if (!stored)
        return;
    TdlgTimePicker picker(this);
    picker.ShowDate(stored->ATRDATE);
    vardomel::ModalSeam::Run(picker);
    // Nothing is written when the picker is closed without a choice or the same date is picked.
    if (!picker.Picked() || picker.PickedDate() == stored->ATRDATE)
        return;
    TATTRIBUTES edited;
    edited.CopyAttribute(*stored);
    edited.ATRDATE = picker.PickedDate();
    SaveAttributeAndRefill(edited);
}

void TfrmEditEss::SaveAttributeAndRefill(const TATTRIBUTES& attribute)
{
    const int result = editing_.SaveAttribute(attribute);
    ShowFailure(result);
    // The lists are refilled whatever the result, so they show what is stored.
    FillAttributesAndSignatures();
}

// ---- version count ----

void TfrmEditEss::edVersQtyExit()
{
    if (!editing_.IsDocument() || cache_.Busy || filling_)
        return;
    const int before = editing_.VersionsKept();
    const int wanted = edVersQty->value();
    // Leaving the box without changing the count writes nothing.
    if (wanted == before)
        return;
    const int result = editing_.SaveVersionCount(wanted);
    ShowFailure(result);
    Reload();
}

// ---- signatures ----

void TfrmEditEss::lvwAttrsChange()
{
    if (filling_)
        return;
    const vardomel::TreeItemKey key = vardomel::TwoPictureTree::KeyOf(lvwFldVisas->currentItem());
    // Only a stamp item selects a stamp; any other item, or none, selects -1.
    editing_.SelectStamp(key.Kind == int(RecordKind::Stamp) ? key.Id : -1);
    ShowStamp();
}

void TfrmEditEss::ShowStamp()
{
    const TSTAMPATTRS& stamp = editing_.Stamp;
    // findData gives -1 for an id not in the list, which leaves the box with no selection.
    cbLabel->setCurrentIndex(cbLabel->findData(stamp.STLABELID));
    cbEmps->setCurrentIndex(cbEmps->findData(stamp.STACTORID));
    edDate->setDate(vardomel::ToQDateTime(stamp.STDUEDATE).date());
}

void TfrmEditEss::btnUpdAttrClick(QObject* sender)
{
    // With no stamp selected there is nothing to update or sign.
    if (cache_.Busy || editing_.Stamp.STATTRID < 0)
        return;
    // No label chosen means the first action is used.
    const int action = cbLabel->currentIndex() < 0 ? PropertyEditing::kFirstAction
                                                   : cbLabel->currentData().toInt();
    int result = 0;
    if (sender == btnUpdStamp) {
        // No employee chosen is passed as actor -1; the due date goes as an encoded day with no
        // time.
        const int actor = cbEmps->currentIndex() < 0 ? -1 : cbEmps->currentData().toInt();
        const QDate due = edDate->date();
        result = editing_.UpdateStamp(action, actor,
                                      vardomel::EncodeDate(due.year(), due.month(), due.day()));
    } else if (sender == btnSign && editing_.IsSignee()) {
        TdlgEnterPas dialog(this);
        if (vardomel::ModalSeam::Run(dialog) != QDialog::Accepted)
            return;
        result = editing_.SignStamp(action, dialog.EnteredPassword());
        // A wrong password shows its own message and skips the refill, since nothing was signed.
        if (result == PropertyEditing::kWrongPassword) {
            Box::Show(Tr("Wrong pasword."), Box::Error, Box::Ok);
            return;
        }
    } else {
        return;
    }
    ShowFailure(result);
    FillAttributesAndSignatures();
    ShowStamp();
}

void TfrmEditEss::btnCancelClick()
{
    // The Cancel button closes the dialog as accepted; every change is already written, so there
    // is nothing to discard.
    accept();
}

WindowFactories::ObjectWindow PropertyEditorFactory()
{
    // The focus context given by the main window serves as the object kind of SetObject.
    return [](QWidget& owner, int focusContext, const TFOLDER& folder, const TDOCUMENT& document) {
        const vardomel::ProgramObjects& program = vardomel::Program();
        ObjectWindowOutcome outcome;
        // If any of the five program objects is missing, the default outcome is returned and no
        // window is shown.
        if (!program.frmArchParameters || !program.lpkgArch || !program.AboutBox ||
            !program.frmPics || !program.LvwSubs)
            return outcome;
        TfrmEditEss editor(*program.frmArchParameters, *program.lpkgArch, *program.AboutBox,
                           *program.frmPics, *program.LvwSubs, &owner);
        // SetObject must come before Reload, which fills the window from the records it set.
        editor.SetObject(focusContext, folder, document);
        editor.Reload();
        outcome.ModalResult = vardomel::ModalSeam::Run(editor);
        // The outcome takes the changed flag and copies of both records as the editor leaves them,
        // whatever the modal result.
        outcome.Changed = editor.Changed();
        outcome.Folder.CopyFolder(editor.Folder());
        outcome.Document.CopyDocument(editor.Document());
        return outcome;
    };
}
