// The property editor opened by the main window's Property command on a demo archive: what
// the user changes there is in the table files at once and in the main window's lists after
// it closes; bad input shows its message and writes nothing.

#include "commandsfixture.h"

#include "client/dialogs/uDlgEnterPas.h"
#include "client/dialogs/uDlgTimePicker.h"
#include "client/dialogs/uDlgUpload.h"
#include "client/dialogs/uFrmEditEss.h"
#include "client/common/uListViews.h"
#include "data/uAttributeValues.h"
#include "platform/ui/filedialogseam.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"
#include "tests/properties/disktables.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Path to the 2024 folder under NORDA/Contracts, where the Supply contract is filed.
const QStringList kYear{"Main library", "NORDA", "Contracts", "2024"};

// Returns an empty array when the file cannot be opened, so before/after comparisons still work on
// a missing file.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Finds a child widget of type T by object name; findChild gives null when there is no such name
// or the type does not match.
template <typename T> T* In(QWidget& window, const char* name)
{
    return window.findChild<T*>(QLatin1String(name));
}

int RowWithKey(vardomel::ValueListEditor& editor, const QString& key)
{
    return editor.FindRow(key);
}

class PropertyEditorTest : public CommandsTest
{
protected:
    // Installs only the property editor factory, so the Property command opens a TfrmEditEss.
    // AnswerWindow then takes over every modal dialog the command opens.
    void SetUp() override
    {
        CommandsTest::SetUp();
        LogOnManager();
        WindowFactories factories;
        factories.PropertyEditor = PropertyEditorFactory();
        Window->SetWindowFactories(std::move(factories));
        // The editor is shown and counted, and the test's InEditor runs while it is open. It is
        // always closed with Cancel, so anything checked on disk must already have been saved by
        // the step that made it.
        AnswerWindow = [this](QDialog& dialog) {
            if (auto* editor = qobject_cast<TfrmEditEss*>(&dialog)) {
                editor->show();
                ++EditorRuns;
                if (InEditor)
                    InEditor(*editor);
                editor->btnCancelClick();
                return editor->result();
            }
            // The upload dialog runs for real; any other dialog goes to InDialog, or is rejected
            // when no InDialog is set.
            if (qobject_cast<TdlgUpload*>(&dialog))
                return dialog.exec(); // runs its copy and closes
            return InDialog ? InDialog(dialog) : int(QDialog::Rejected);
        };
    }

    // Opens the editor on the contract through the Property command.
    void EditContract()
    {
        // Selects the 2024 folder, finds the contract among its cached documents, selects only
        // that document and clicks Property. Exactly one editor run must follow.
        SelectFolder(kYear);
        const TDOCUMENT* contract = CachedDocument("Supply contract", Cache->CurrentFolder.FOLDID);
        ASSERT_NE(contract, nullptr);
        ContractId = contract->DOCID;
        SelectDocuments({ContractId});
        Click("btnUpdElem");
        ASSERT_EQ(EditorRuns, 1);
    }

    // Puts the edited object into a life state as the user does, through the status box.
    static void ChooseStatus(TfrmEditEss& editor, int lifeState)
    {
        // findData looks up the entry whose item data is the life state. The editor's change
        // handler is then called with the box, so its reaction runs right after the index changes.
        auto* status = In<QComboBox>(editor, "cbStatus");
        status->setCurrentIndex(status->findData(lifeState));
        editor.cbxIconsChange(status);
    }

    // Selects the contract's signature whose signee is that employee.
    void SelectSignatureOf(TfrmEditEss& editor, int employeeId)
    {
        auto* list = In<QTreeWidget>(editor, "lvwFldVisas");
        // Searches the stamp cache for the stamp on this contract by that employee and keeps its
        // STATTRID, so later disk checks can find the same row.
        for (const auto& stamp : Cache->StampCache) {
            if (stamp->STMASTERID == ContractId && stamp->STACTORID == employeeId) {
                StampId = stamp->STATTRID;
                list->setCurrentItem(TLvwSubs::FindListItem(list, *stamp));
                return;
            }
        }
        // ADD_FAILURE records the failure and lets the test go on; StampId keeps its earlier
        // value.
        ADD_FAILURE() << "no signature of " << employeeId;
    }

    QString StampsFile() const { return Dir.filePath(QStringLiteral("DBfiles/STAMPATTRS.xml")); }

    // Per-test hooks. InEditor runs inside the open editor; InDialog answers other dialogs such as
    // the date picker or the password prompt.
    std::function<void(TfrmEditEss&)> InEditor;
    std::function<int(QDialog&)> InDialog;
    int EditorRuns = 0;
    int ContractId = -1;
    int StampId = -1;
};

TEST_F(PropertyEditorTest, ARenameIsSavedAtOnceAndShownInTheListAfterwards)
{
    InEditor = [this](TfrmEditEss& editor) {
        // The title holds two blanks between the kind and the quoted code.
        EXPECT_EQ(editor.windowTitle(), "Document  \"Supply contract\"");
        auto* codes = In<vardomel::ValueListEditor>(editor, "ledMndatory");
        ASSERT_EQ(codes->Key(0), "Code1");
        codes->SetValue(0, "Paper supply 2024");
        // Validating the first mandatory row writes DOCCODELOCAL to the documents file at once,
        // before the editor closes, and the title follows the new code.
        editor.ledMndatoryValidate(0, "Paper supply 2024");
        EXPECT_EQ(DiskTables(Dir.path())
                      .Text(TdmFiles::DOCUMENTS_FILE, "DOCID", ContractId, "DOCCODELOCAL"),
                  "Paper supply 2024");
        EXPECT_EQ(editor.windowTitle(), "Document  \"Paper supply 2024\"");
    };
    EditContract();
    // After the editor closes, the main list shows the new code in its second column and the
    // cache's current document carries it too.
    QTreeWidgetItem* row = Tree("lvwDocs")->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(1), "Paper supply 2024");
    EXPECT_EQ(Cache->CurrentDocument.DOCCODELOCAL.str(), "Paper supply 2024");
}

TEST_F(PropertyEditorTest, TextThatIsNoAmountShowsTheCurrencyMessageAndWritesNothing)
{
    // The attributes file as it stood before the edit; it must still match byte for byte after the
    // rejected input.
    const QByteArray before = ReadAll(Dir.filePath("DBfiles/ATTRIBUTES.xml"));
    InEditor = [&](TfrmEditEss& editor) {
        auto* attributes = In<vardomel::ValueListEditor>(editor, "ledAtrbutes");
        const int amount = RowWithKey(*attributes, "Amount");
        ASSERT_GE(amount, 0);
        EXPECT_EQ(attributes->Value(amount), "  12500.00");
        attributes->SetValue(amount, "12,5 EUR");
        // A comma decimal with a currency word is refused. A message box appears, the shown value
        // stays "  12500.00", nothing is written and Changed stays false.
        editor.ledAtrbutesValidate(amount, "12,5 EUR");
        ASSERT_FALSE(Boxes.empty());
        EXPECT_EQ(Boxes.back().Text, "\"12,5 EUR\" is not valid Currency.");
        EXPECT_EQ(Boxes.back().Type, 1);
        EXPECT_EQ(Boxes.back().Buttons, 16);
        EXPECT_EQ(attributes->Value(amount), "  12500.00");
        EXPECT_EQ(ReadAll(Dir.filePath("DBfiles/ATTRIBUTES.xml")), before);
        EXPECT_FALSE(editor.Changed());

        attributes->SetValue(amount, "13000.5");
        editor.ledAtrbutesValidate(amount, "13000.5");
        // The accepted value is shown with two decimals behind two leading blanks, for example
        // 13000.5 as "  13000.50", and the editor now counts as changed.
        EXPECT_EQ(attributes->Value(amount), "  13000.50");
        EXPECT_TRUE(editor.Changed());
    };
    EditContract();
    // Finds the ATRID of the contract's "Amount" attribute in the cache, or -1, so the stored
    // float can be read from disk after the editor closes.
    const int amountId = [this] {
        for (const auto& a : Cache->AttributeCache)
            if (a->ATRMASTERID == ContractId && a->ATRPREFKS.str() == "Amount")
                return a->ATRID;
        return -1;
    }();
    EXPECT_EQ(
        DiskTables(Dir.path()).Float(TdmFiles::ATTRIBUTES_FILE, "ATRID", amountId, "ATRFLOAT"),
        13000.5);
}

TEST_F(PropertyEditorTest, ADateIsChosenByADoubleClickOnTheCalendarOnly)
{
    int pickerRuns = 0;
    vardomel::TDateTime stored = 0;
    // Each time the picker opens, it must start on the stored date 2024-02-21, and the test moves
    // the selection to the 23rd.
    InDialog = [&](QDialog& dialog) {
        auto* picker = qobject_cast<TdlgTimePicker*>(&dialog);
        if (!picker)
            return int(QDialog::Rejected);
        auto* calendar = In<QCalendarWidget>(*picker, "Calendar");
        EXPECT_EQ(calendar->selectedDate(), QDate(2024, 2, 21));
        calendar->setSelectedDate(QDate(2024, 2, 23));
        // Only the second opening double-clicks the calendar. The first returns with the selection
        // merely moved, which must not count as a choice.
        if (++pickerRuns == 2)
            picker->CalendarDblClick();
        return picker->result();
    };
    InEditor = [&](TfrmEditEss& editor) {
        auto* attributes = In<vardomel::ValueListEditor>(editor, "ledAtrbutes");
        const int signedOn = RowWithKey(*attributes, "Signed on");
        ASSERT_GE(signedOn, 0);
        // The row's data holds the attribute's ATRID, used to read ATRDATE straight from the
        // attributes file.
        const int id = attributes->RowData(signedOn).toInt();
        stored = DiskTables(Dir.path()).When(TdmFiles::ATTRIBUTES_FILE, "ATRID", id, "ATRDATE");
        editor.ledAtrbutesEditButtonClick(signedOn); // closed without a choice
        EXPECT_EQ(DiskTables(Dir.path()).When(TdmFiles::ATTRIBUTES_FILE, "ATRID", id, "ATRDATE"),
                  stored);
        editor.ledAtrbutesEditButtonClick(signedOn);
        EXPECT_EQ(DiskTables(Dir.path()).When(TdmFiles::ATTRIBUTES_FILE, "ATRID", id, "ATRDATE"),
                  vardomel::EncodeDate(2024, 2, 23));
        // The list shows the new date in year-month-day form.
        EXPECT_EQ(attributes->Value(signedOn), "2024-02-23");
    };
    EditContract();
    EXPECT_EQ(pickerRuns, 2);
}

TEST_F(PropertyEditorTest, ControlsFollowTheLifeState)
{
    InEditor = [this](TfrmEditEss& editor) {
        auto enabled = [&](const char* name) { return In<QWidget>(editor, name)->isEnabled(); };
        // For the contract as opened, the status, code, attribute and stamp controls are enabled,
        // signing is not, and the version count is visible.
        EXPECT_TRUE(enabled("cbStatus"));
        EXPECT_TRUE(enabled("ledMndatory"));
        EXPECT_TRUE(enabled("ledAtrbutes"));
        EXPECT_TRUE(enabled("btnUpdStamp"));
        EXPECT_FALSE(enabled("btnSign"));
        EXPECT_TRUE(In<QWidget>(editor, "edVersQty")->isVisibleTo(&editor));

        // Choosing 1505 writes DOCLIFESTUS at once. Afterwards only the status box and the Sign
        // button stay enabled, while the code, attribute and stamp editing turn off.
        ChooseStatus(editor, 1505);
        EXPECT_EQ(DiskTables(Dir.path())
                      .Integer(TdmFiles::DOCUMENTS_FILE, "DOCID", ContractId, "DOCLIFESTUS"),
                  1505);
        EXPECT_TRUE(enabled("cbStatus"));
        EXPECT_FALSE(enabled("ledMndatory"));
        EXPECT_FALSE(enabled("ledAtrbutes"));
        EXPECT_FALSE(enabled("btnUpdStamp"));
        EXPECT_TRUE(enabled("btnSign"));
    };
    EditContract();
}

TEST_F(PropertyEditorTest, AFolderWithAnOpenDocumentStaysOpen)
{
    InEditor = [this](TfrmEditEss& editor) {
        EXPECT_EQ(editor.windowTitle(), "Folder  \"2024\"");
        EXPECT_FALSE(In<QWidget>(editor, "edVersQty")->isVisibleTo(&editor));
        // The folder still holds an open document, so 1506 is refused. The box falls back to 1503,
        // the folders file keeps 1503 and the editor does not count as changed.
        ChooseStatus(editor, 1506);
        EXPECT_EQ(In<QComboBox>(editor, "cbStatus")->currentData().toInt(), 1503);
        EXPECT_EQ(
            DiskTables(Dir.path())
                .Integer(TdmFiles::FOLDERS_FILE, "FOLDID", editor.Folder().FOLDID, "FOLDLIFESTTUS"),
            1503);
        EXPECT_FALSE(editor.Changed());
    };
    // With only the folder selected, Property opens the editor on the folder itself, and the
    // version count stays hidden.
    SelectFolder(kYear);
    Click("btnUpdElem");
    EXPECT_EQ(EditorRuns, 1);
}

TEST_F(PropertyEditorTest, SigningAsksForThePasswordAgain)
{
    QString password;
    InDialog = [&](QDialog& dialog) {
        if (!qobject_cast<TdlgEnterPas*>(&dialog))
            return int(QDialog::Rejected);
        // Answers the password prompt with whatever the test has set in password at that moment.
        In<QLineEdit>(dialog, "edPass")->setText(password);
        return int(QDialog::Accepted);
    };
    InEditor = [&](TfrmEditEss& editor) {
        ChooseStatus(editor, 1505);
        const QByteArray before = ReadAll(StampsFile());

        // The button is clicked without a prompt, and the stamps file is not written for this
        // signature either.
        SelectSignatureOf(editor, 201); // Anna's: no dialog, no change
        In<QToolButton>(editor, "btnSign")->click();
        EXPECT_FALSE(ModalWindows.contains("TdlgEnterPas"));

        SelectSignatureOf(editor, 101);
        // "Keller1" and the later "keller1" differ only in the case of the first letter, and only
        // the second is accepted, so the check is case-sensitive.
        password = "Keller1";
        In<QToolButton>(editor, "btnSign")->click();
        ASSERT_FALSE(Boxes.empty());
        EXPECT_EQ(Boxes.back().Text, "Wrong pasword.");
        EXPECT_EQ(Boxes.back().Buttons, 4);
        // A wrong password shows its message and leaves the stamps file exactly as it was.
        EXPECT_EQ(ReadAll(StampsFile()), before);

        // Picks action 2202 in the label box before signing; the stamp then stores label 2202 and
        // value 2302.
        auto* actions = In<QComboBox>(editor, "cbLabel");
        actions->setCurrentIndex(actions->findData(2202));
        password = "keller1";
        In<QToolButton>(editor, "btnSign")->click();
        DiskTables tables(Dir.path());
        EXPECT_EQ(tables.Integer(TdmFiles::STAMPATTRS_FILE, "STATTRID", StampId, "STLABELID"),
                  2202);
        EXPECT_EQ(tables.Integer(TdmFiles::STAMPATTRS_FILE, "STATTRID", StampId, "STATRVALUEID"),
                  2302);
    };
    EditContract();
    // Exactly two prompts were shown, for the wrong and for the right password; Anna's signature
    // asked for none.
    EXPECT_EQ(ModalWindows.count("TdlgEnterPas"), 2);
}

TEST_F(PropertyEditorTest, ANewBodyGoesThroughTheTransferDialogAndTheOldOneStaysAVersion)
{
    // The new body is written under AWork first, so the file dialog seam has a real file to
    // return.
    const QString chosen = Dir.filePath("AWork/contract v4.rtf");
    {
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1 version four}");
    }
    QString proposed;
    // The seam records the folder the dialog would open in and always answers with the prepared
    // file.
    vardomel::FileDialogSeam::Install([&](const vardomel::FileDialogSeam::Request& request) {
        proposed = request.folder;
        return QStringList{chosen};
    });
    InEditor = [&](TfrmEditEss& editor) {
        auto* rows = In<vardomel::ValueListEditor>(editor, "ledMndatory");
        ASSERT_EQ(rows->Key(1), "Upload Document");
        editor.ledMndatoryEditButtonClick(1);
        // "RTF[20]" is the type and byte size of the new body: the text {\rtf1 version four} has
        // 20 characters.
        EXPECT_EQ(rows->Value(1), "RTF[20]");
    };
    EditContract();
    EXPECT_EQ(proposed, AboutBox().WorkFolder); // the stored name holds no folder
    EXPECT_TRUE(ModalWindows.contains("TdlgUpload"));
    EXPECT_EQ(ReadAll(Dbpack->BlobFolder + QStringLiteral("DNT%1.blb").arg(ContractId)),
              QByteArray("{\\rtf1 version four}"));
    TDocumentList versions;
    // The stored versions of the contract are the documents with life state 1546 whose DOCSUCSORID
    // is the contract. Three are expected, and the versions list in the main window shows the same
    // three.
    Dbpack->SelectByFilter(
        TDbpack::DOCUMENTS_CODE,
        QStringLiteral("DOCLIFESTUS = 1546 AND DOCSUCSORID = %1").arg(ContractId), versions);
    EXPECT_EQ(versions.size(), 3u);
    EXPECT_EQ(Tree("lvwVersions")->topLevelItemCount(), 3);
}

} // namespace
