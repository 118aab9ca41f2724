// The templates window's commands: New, Delete, saving the edited row, the body upload, the
// index attribute set and the index stamps.

#include "client/common/uListViews.h"
#include "client/common/uListViewsFill.h"
#include "client/dialogs/uDlgNewTemplt.h"
#include "client/templates/uFrmTemlateSys.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"
#include "data/ulpkgArch.h"
#include "platform/core/datetime.h"
#include "platform/ui/filedialogseam.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QTreeWidget>

namespace {

using namespace templates;

// Passed to DeleteFolder as the kind of row removed; documents use the next constant with
// DeleteDocument.
constexpr int kTemplateKind = 3;         // DeleteFolder: a template
constexpr int kTemplateDocumentKind = 4; // DeleteDocument: a template document
// Row of the value list editor whose edit button starts the body upload; the buttons of other rows
// do nothing here.
constexpr int kUploadRow = 1;
// An index keeps at most this many stamps: New refuses once the stamp list already shows two rows.
constexpr int kMostStamps = 2;
// Action that every newly created stamp starts with.
constexpr int kFirstAction = 2201;
// Action sent by Update when the label combo has no current item (index -1).
constexpr int kActionWhenNoneChosen = 2204;
// Position sent with every stamp update, whatever the stamp held before.
constexpr int kAppliedPosition = 2401;
// List kind handed to FillSignatureList when the stamp list is refilled.
constexpr int kTemplateSignatures = 11;
constexpr int kButtonAbort = 16;

// True for the kinds whose new row lands in the template folder cache (11, 13, 23, 31 and 32); the
// other kinds that create something (12, 14 and 24) make documents, so the document cache is
// reloaded instead.
bool IsTemplateRowKind(int kind)
{
    return kind == 11 || kind == 13 || kind == 23 || kind == 31 || kind == 32;
}

} // namespace

int TfrmTemlateSys::ActingUser() const
{
    return cache_.CurrentEmployee.EMPID;
}

// Negative results are error codes and are shown through the package; zero and positive results,
// such as a new id, count as success.
bool TfrmTemlateSys::Succeeded(int result) const
{
    if (result < 0)
        cache_.Dbpack().ShowError(result);
    return result >= 0;
}

// Only the indexes of the current holder are searched, in FOLDLOCORDER order, so with duplicate
// codes the first wins; a text that matches no index code keeps fallback, so saving other fields
// leaves the stored index unchanged.
int TfrmTemlateSys::ChosenIndex(int fallback) const
{
    const QString chosen = ledMndatory->ValueOf(Translate(QStringLiteral("Index")));
    for (const TFOLDER* index : IndexesOfHolder(cache_.TemplateFolderCache, HolderFolder.FOLDID)) {
        if (index->FOLDCODE == chosen)
            return index->FOLDID;
    }
    return fallback;
}

// ---- New ----

void TfrmTemlateSys::btnNewTemplateClick()
{
    // While another write holds the busy flag, the click is refused with the not-connected error
    // rather than queued.
    if (cache_.Busy) {
        cache_.Dbpack().ShowError(TDbpack::kNotConnected);
        return;
    }
    // New works only at levels 1 to 3: the holder, a template folder or a sub-folder. The
    // chooser's Mode is that same level.
    if (SelectionLevel < 1 || SelectionLevel > 3)
        return;
    // The chooser gets copies of the four selection records, so its result is judged against the
    // same selection this window holds.
    TdlgNewTemplt chooser(cache_, this);
    chooser.Mode = SelectionLevel;
    chooser.HolderFolder.CopyFolder(HolderFolder);
    chooser.TemplateFolder.CopyFolder(TemplateFolder);
    chooser.SubFolder.CopyFolder(SubFolder);
    chooser.TemplateDocument.CopyDocument(TemplateDocument);
    chooser.PrepareForTemplates();
    if (vardomel::ModalSeam::Run(chooser) != QDialog::Accepted)
        return;

    const int kind = chooser.ResultKind;
    const int created = CreateTemplate(kind, chooser.ResultId);
    // Zero means nothing was written: the kind does not fit the selection or the shortcut target
    // is gone. The tree is then left as it is.
    if (!Succeeded(created) || created == 0)
        return;
    // A new folder-like row replaces the selection. From the holder (level 1) it becomes the
    // template folder at level 2; from deeper it becomes the sub-folder at level 3. For example,
    // kind 13 chosen at level 2 ends at level 3 with SubFolder set to the new row.
    if (IsTemplateRowKind(kind)) {
        cache_.ReloadTemplateFolders();
        TemplateDocument.InitDocument();
        // If the reload does not bring the new id back, the selection field is cleared rather than
        // left on the old row.
        const TFOLDER* row = cache_.TemplateFolderCache.FindById(created);
        if (SelectionLevel == 1) {
            row ? TemplateFolder.CopyFolder(*row) : TemplateFolder.InitFolder();
            SubFolder.InitFolder();
            SelectionLevel = 2;
        } else {
            row ? SubFolder.CopyFolder(*row) : SubFolder.InitFolder();
            SelectionLevel = 3;
        }
    } else {
        // Any created document becomes the selected template document at level 4, whatever level
        // New started from.
        cache_.ReloadTemplateDocs();
        const TDOCUMENT* row = cache_.TemplateDocumentCache.FindById(created);
        row ? TemplateDocument.CopyDocument(*row) : TemplateDocument.InitDocument();
        SelectionLevel = 4;
    }
    RefreshTree();
}

// Kinds 11, 31, 32 and 12 hang the new row straight under the holder and work at any level. The
// content kinds 13, 14, 23 and 24 need a template or sub-folder selected and go under it. Any
// other kind returns 0.
int TfrmTemlateSys::CreateTemplate(int kind, int targetId)
{
    const bool inTemplate = SelectionLevel == 2 || SelectionLevel == 3;
    // content is the folder that receives content rows: the template at level 2, the sub-folder at
    // level 3, and -1 otherwise (never used then).
    const int content = SelectionLevel == 2   ? TemplateFolder.FOLDID
                        : SelectionLevel == 3 ? SubFolder.FOLDID
                                              : -1;
    const int holder = HolderFolder.FOLDID;
    const int who = ActingUser();
    TDbpack& pack = cache_.Dbpack();
    // Each helper holds the busy flag only for the database call itself. Both pass their arguments
    // in different orders, so the successor goes last for documents.
    auto newTemplate = [&](int parent, int successor, int state, const QString& code,
                           const QString& name) {
        BusyScope busy(cache_.Busy);
        return pack.NewTemplate(who, parent, successor, state, code, name, 1, -1, QString(),
                                QString());
    };
    auto newDocument = [&](int parent, int successor, int state, const QString& code,
                           const QString& name) {
        BusyScope busy(cache_.Busy);
        return pack.NewTemplateDocument(who, parent, -1, -1, code, name, 1, state, successor);
    };
    auto plain = [](const char* text) { return QString::fromLatin1(text); };

    switch (kind) {
    case 11:
        return newTemplate(holder, -1, kFolderTemplate, plain("New Template Folder"),
                           plain("New Template Folder"));
    case 31:
        return newTemplate(holder, -1, kIndex, plain("New Index"), plain("New Index"));
    case 32:
        return newTemplate(holder, -1, kDocumentIndex, plain("New Document Index"),
                           plain("New Document Index"));
    case 12:
        return newDocument(holder, -1, kDocumentTemplate, plain("New Template Document"),
                           plain("New Template Document"));
    default:
        break;
    }
    // Content kinds chosen while only the holder is selected create nothing.
    if (!inTemplate)
        return 0;
    switch (kind) {
    case 13:
        return newTemplate(content, -1, kTemplateSubFolder, plain("New Template Sub-Folder"),
                           plain("New Template Sub-Folder"));
    case 14:
        return newDocument(content, -1, kTemplateContentDocument, plain("New Document"),
                           plain("New Document"));
    // A folder shortcut whose target is missing creates nothing. A target from which
    // ShortcutLeadsBack reports a path back to the current template folder returns the
    // destination-in-source error instead of writing a row.
    case 23: {
        const TFOLDER* target = cache_.TemplateFolderCache.FindById(targetId);
        if (!target)
            return 0;
        if (ShortcutLeadsBack(cache_.TemplateFolderCache, target->FOLDID, TemplateFolder.FOLDID))
            return TDbpack::kDestinationInSource;
        // The code and name both derive from a prefix and the target's code.
        const ShortcutTexts texts = ShortcutTextsFor(QStringLiteral("F->"), target->FOLDCODE);
        return newTemplate(content, target->FOLDID, kFolderShortcut, texts.Code, texts.Name);
    }
    // Document shortcuts check only that the target still exists in the cache.
    case 24: {
        const TDOCUMENT* target = cache_.TemplateDocumentCache.FindById(targetId);
        if (!target)
            return 0;
        const ShortcutTexts texts = ShortcutTextsFor(QStringLiteral("D->"), target->DOCCODELOCAL);
        return newDocument(content, target->DOCID, kDocumentShortcut, texts.Code, texts.Name);
    }
    default:
        return 0;
    }
}

// ---- Delete ----

void TfrmTemlateSys::btnDelTemplateClick()
{
    // Unlike New, a busy archive makes Delete return silently.
    if (cache_.Busy)
        return;
    const QString confirmation = DeleteConfirmation(cache_, Selection());
    // An empty confirmation text means the selection offers nothing to delete, so no question is
    // asked.
    if (confirmation.isEmpty())
        return;
    if (!cache_.ConfirmRemoval(confirmation, kButtonAbort))
        return;

    const int level = SelectionLevel;
    // Levels 4 to 6, 15 and 16 delete the selected document; levels 3 and 13 delete the
    // sub-folder; every other level deletes the template folder.
    const bool isDocument = (level >= 4 && level <= 6) || level == 15 || level == 16;
    const bool isSubFolder = level == 3 || level == 13;
    TFOLDER& folder = isSubFolder ? SubFolder : TemplateFolder;
    int result = 0;
    {
        BusyScope busy(cache_.Busy);
        result = isDocument
                     ? cache_.Dbpack().DeleteDocument(ActingUser(), TemplateDocument.DOCID,
                                                      kTemplateDocumentKind)
                     : cache_.Dbpack().DeleteFolder(ActingUser(), folder.FOLDID, kTemplateKind);
    }
    if (!Succeeded(result))
        return;
    // A template takes its contents, shortcuts and users with it: both caches are read anew.
    if (isDocument) {
        RemoveDocument(cache_.TemplateDocumentCache, TemplateDocument);
        TemplateDocument.InitDocument();
    } else {
        // The row is removed locally and its selection field cleared before both caches reload.
        // Attributes and stamps are then checked against the reloaded caches, so those of any
        // vanished owner are dropped too.
        RemoveFolder(cache_.TemplateFolderCache, folder);
        folder.InitFolder();
    }
    cache_.ReloadTemplateFolders();
    cache_.ReloadTemplateDocs();
    DropRowsOfDeletedTemplates(cache_);
    // The new level is derived from the old one, because the deleted row's selection field is now
    // cleared.
    SelectionLevel = LevelAfterDelete(level);
    RefreshTree();
}

// ---- saving the edited row ----

void TfrmTemlateSys::ledMndatoryValidate(int row, const QString& /*text*/)
{
    // Filling is set while the window fills the editor itself, so only the user's edits are saved;
    // reason 1 marks a row edit.
    if (!Filling)
        SaveTemplateFields(1, row);
}

void TfrmTemlateSys::cbxIconsChange()
{
    if (!Filling)
        SaveTemplateFields(2);
}

void TfrmTemlateSys::SaveTemplateFields(int reason, int row)
{
    // A row edit saves only when StoresRow accepts that row for the current level; an icon change
    // (reason 2) always goes on.
    if (cache_.Busy || (reason == 1 && !StoresRow(SelectionLevel, row)))
        return;
    const int level = SelectionLevel;
    // value(n) reads the editor row captioned FieldNames[n], trimmed, so surrounding spaces are
    // never stored.
    auto value = [this](int field) { return ledMndatory->ValueOf(FieldNames[field]).trimmed(); };
    int result = 0;
    // Levels 2 and 3 save the template or sub-folder with all four texts; indexes (31, 32) save
    // two texts and send empty third and fourth ones.
    if (level == 2 || level == 3 || level == 31 || level == 32) {
        TFOLDER& edited = level == 3 ? SubFolder : TemplateFolder;
        // A negative id means no stored row is selected, so there is nothing to update.
        if (edited.FOLDID < 0)
            return;
        const bool fourTexts = level == 2 || level == 3;
        // Sub-folders send icon -1; template folders and indexes take the combo's current index.
        const int icon = level == 3 ? -1 : cbxIcons->currentIndex();
        // Only a template folder reads its index from the Index row; the other levels resend the
        // stored category.
        const int category = level == 2 ? ChosenIndex(edited.FOLDCATEGORY) : edited.FOLDCATEGORY;
        {
            BusyScope busy(cache_.Busy);
            result = cache_.Dbpack().UpdateTemplate(
                ActingUser(), edited.FOLDID, edited.FOLDMASTERID, icon, edited.FOLDLIFESTTUS,
                value(0), value(1), edited.FOLDLOCORDER, category, fourTexts ? value(2) : QString(),
                fourTexts ? value(3) : QString());
        }
        if (!Succeeded(result))
            return;
        cache_.ReloadTemplateFolders();
        // The selection is re-copied from the reloaded cache, so it holds what was actually
        // stored, such as the trimmed texts.
        const TFOLDER* stored = cache_.TemplateFolderCache.FindById(edited.FOLDID);
        stored ? edited.CopyFolder(*stored) : edited.InitFolder();
    } else if (level >= 4 && level <= 6) {
        TDOCUMENT& edited = TemplateDocument;
        if (edited.DOCID < 0)
            return;
        // Only level 4 sends the combo's icon; levels 5 and 6 send -1.
        const int icon = level == 4 ? cbxIcons->currentIndex() : -1;
        {
            BusyScope busy(cache_.Busy);
            // From the editor, only the code (value(0)) and the chosen index change; the local
            // name and every other field are resent as stored.
            result = cache_.Dbpack().UpdateTemplateDocument(
                ActingUser(), edited.DOCID, edited.DOCFOLDID, ChosenIndex(edited.DOCKINDID),
                edited.DOCEXTNID, value(0), edited.DOCNAMELOCAL, edited.DOCLOCORDER,
                edited.DOCLIFESTUS, icon);
        }
        if (!Succeeded(result))
            return;
        cache_.ReloadTemplateDocs();
        const TDOCUMENT* stored = cache_.TemplateDocumentCache.FindById(edited.DOCID);
        stored ? edited.CopyDocument(*stored) : edited.InitDocument();
    } else {
        return;
    }
    RefreshTree();
}

// ---- body upload ----

void TfrmTemlateSys::ledMndatoryEditButtonClick(int row)
{
    if (row == kUploadRow)
        UploadTemplateBody();
}

void TfrmTemlateSys::UploadTemplateBody()
{
    // Uploads only at document levels 4 to 6 and only for a stored document.
    if (cache_.Busy || SelectionLevel < 4 || SelectionLevel > 6 || TemplateDocument.DOCID < 0)
        return;
    const QString file = vardomel::FileDialogSeam::OpenFileName(this, QString(), QString(),
                                                                QStringLiteral("All Files (*)"));
    if (file.isEmpty())
        return;
    // The extension is the file's suffix in upper case: "plan.docx" gives "DOCX", and a file
    // without a suffix gives an empty one.
    const QString extension = QFileInfo(file).suffix().toUpper();
    const int copied = package_.FileToBuffer(file);
    // A failed copy is shown here. An upload failure is shown by the upload itself, so its result
    // is only tested.
    if (!Succeeded(copied))
        return;
    if (package_.UploadBody(TemplateDocument.DOCID, extension, TlpkgArch::TemplateBody) < 0)
        return; // the upload has shown its error
    cache_.ReloadTemplateDocs();
    const TDOCUMENT* stored = cache_.TemplateDocumentCache.FindById(TemplateDocument.DOCID);
    stored ? TemplateDocument.CopyDocument(*stored) : TemplateDocument.InitDocument();
    RefreshTree();
}

// ---- index attribute set ----

void TfrmTemlateSys::btnAddFldClick(bool adding)
{
    // The attribute set belongs only to indexes (levels 31 and 32). adding moves the selected
    // entries from lbxPars, else it removes those selected in lbxAttrs.
    if (cache_.Busy || (SelectionLevel != 31 && SelectionLevel != 32))
        return;
    QListWidget* source = adding ? lbxPars : lbxAttrs;
    int result = 0;
    {
        // One busy scope covers the whole loop, so several selected items make one busy period.
        BusyScope busy(cache_.Busy);
        TDbpack& pack = cache_.Dbpack();
        for (const QListWidgetItem* item : source->selectedItems()) {
            // The item's id is read as a parameter id when adding and as an attribute id when
            // removing.
            const int id = item->data(Qt::UserRole).toInt();
            if (adding) {
                const TARCHPARAMETERS* definition = cache_.ParameterCache.FindById(id);
                if (!definition)
                    continue;
                // The new attribute, owned by the index, takes its value and name from the chosen
                // definition; a definition no longer in the cache is skipped.
                result = pack.NewAttribute(ActingUser(), TemplateFolder.FOLDID, kTemplateOwner,
                                           kIndexAttributePage, 1, definition->PARAVALUE,
                                           definition->PARANAME, -1, 0, QString(),
                                           vardomel::Clock::Today(), QString());
            } else {
                result = pack.DeleteAttribute(0, id, cache_.AttributeCache);
                // The local cache drops the attribute only after the database accepted the
                // deletion.
                if (result >= 0)
                    RemoveAttributeById(cache_.AttributeCache, id);
            }
            // The loop stops at the first failure, and that error is shown once below.
            if (result < 0)
                break;
        }
    }
    if (!Succeeded(result))
        return;
    cache_.ReloadAttributeTemplates();
    FillIndexAttributeLists();
}

// ---- index stamps ----

void TfrmTemlateSys::lvwFldVisasChange()
{
    if (!Filling)
        SelectStamp();
}

void TfrmTemlateSys::SelectStamp()
{
    const QList<QTreeWidgetItem*> selected = lvwFldVisas->selectedItems();
    // With no row selected, id -1 is looked up. When no stamp is found, CurrentStamp is reset, and
    // the combo then shows no action.
    const int id = selected.isEmpty() ? -1 : vardomel::TwoPictureTree::KeyOf(selected.front()).Id;
    const TSTAMPATTRS* stamp = FindStampById(cache_.StampCache, id);
    stamp ? CurrentStamp.CopyStamp(*stamp) : CurrentStamp.InitStamp();
    ShowStampAction();
}

void TfrmTemlateSys::ShowStampAction()
{
    // A reset stamp (STATTRID below zero) clears the combo. Otherwise the item whose data equals
    // the stamp's label id is chosen, or none when no item matches.
    cbLabel->setCurrentIndex(CurrentStamp.STATTRID < 0 ? -1
                                                       : cbLabel->findData(CurrentStamp.STLABELID));
}

void TfrmTemlateSys::btnNewAttrClick()
{
    // Stamps belong only to indexes, and New stops once the list shows kMostStamps rows.
    if (cache_.Busy || (SelectionLevel != 31 && SelectionLevel != 32) ||
        lvwFldVisas->topLevelItemCount() >= kMostStamps)
        return;
    const vardomel::TDateTime today = vardomel::Clock::Today();
    int created = 0;
    {
        BusyScope busy(cache_.Busy);
        created = cache_.Dbpack().NewStamp(ActingUser(), TemplateFolder.FOLDID, kTemplateOwner,
                                           kIndexStampPage, 1, kFirstAction, -1, -1, -1, -1, today,
                                           today);
    }
    if (!Succeeded(created))
        return;
    cache_.ReloadAttributeTemplates();
    FillStampList();
    // A stamp carrying only the new id is used to find its row; SelectStamp then reads the full
    // record from the cache.
    TSTAMPATTRS stamp;
    stamp.STATTRID = created;
    SelectStampRow(stamp);
    SelectStamp();
}

void TfrmTemlateSys::SelectStampRow(const TSTAMPATTRS& stamp)
{
    if (QTreeWidgetItem* row = TLvwSubs::FindListItem(lvwFldVisas, stamp)) {
        // Filling keeps lvwFldVisasChange from reacting to this selection. The previous value is
        // restored, so a call made during another fill leaves Filling set.
        const bool wasFilling = std::exchange(Filling, true);
        lvwFldVisas->setCurrentItem(row);
        Filling = wasFilling;
    }
}

void TfrmTemlateSys::btnUpdAttrClick()
{
    if (cache_.Busy || CurrentStamp.STATTRID < 0)
        return;
    const int chosen = cbLabel->currentIndex();
    // Each combo item carries its action as item data.
    const int action = chosen < 0 ? kActionWhenNoneChosen : cbLabel->itemData(chosen).toInt();
    const TSTAMPATTRS& s = CurrentStamp;
    int result = 0;
    {
        BusyScope busy(cache_.Busy);
        // Every field comes from CurrentStamp except the action, taken from the combo, and the
        // fixed applied position.
        result = cache_.Dbpack().UpdateStamp(ActingUser(), s.STATTRID, s.STMASTERID, s.STMASTESSNS,
                                             s.STGRPPAGE, s.STPAGEORDR, action, s.STATRVALUEID,
                                             kAppliedPosition, s.STFUNCTID, s.STACTORID,
                                             s.STDUEDATE, s.STACTDATE);
    }
    if (!Succeeded(result))
        return;
    cache_.ReloadAttributeTemplates();
    // Refilling the list loses its selection, so the refreshed stamp's row is chosen again before
    // the combo is updated.
    const TSTAMPATTRS* stored = FindStampById(cache_.StampCache, CurrentStamp.STATTRID);
    stored ? CurrentStamp.CopyStamp(*stored) : CurrentStamp.InitStamp();
    FillStampList();
    SelectStampRow(CurrentStamp);
    ShowStampAction();
}

void TfrmTemlateSys::btnDelAttrClick()
{
    if (cache_.Busy || CurrentStamp.STATTRID < 0)
        return;
    int result = 0;
    {
        BusyScope busy(cache_.Busy);
        result = cache_.Dbpack().DeleteStamp(0, CurrentStamp.STATTRID, cache_.StampCache);
    }
    if (!Succeeded(result))
        return;
    cache_.ReloadAttributeTemplates();
    RemoveStampById(cache_.StampCache, CurrentStamp.STATTRID);
    CurrentStamp.InitStamp();
    // The details are redrawn and SelectStamp then matches CurrentStamp to whatever row is now
    // selected.
    ShowTemplateDetails(SelectionLevel);
    SelectStamp();
}

void TfrmTemlateSys::btnRefrashClick()
{
    if (!cache_.Busy)
        RefreshTree();
}

void TfrmTemlateSys::FillStampList()
{
    const bool wasFilling = std::exchange(Filling, true);
    // Filling stays set during the refill, so the rows it adds and removes do not run SelectStamp.
    lvwSubs_.FillSignatureList(lvwFldVisas, FillSourcesOf(cache_), TemplateFolder, 0,
                               kTemplateSignatures);
    Filling = wasFilling;
}
