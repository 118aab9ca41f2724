// The main window's command handlers. Each re-checks the connection, the busy flag and the
// rights the command enabling gives, so a command reached in another way does no harm.

#include "client/common/About.h"
#include "client/common/ShellExt.h"
#include "client/common/program.h"
#include "client/common/uBackgroundJob.h"
#include "client/common/uListViews.h"
#include "client/dialogs/uFrmSaveDoc.h"
#include "client/shell/ufrmARCHIVE.h"
#include "client/shell/ufrmARCHIVECommands.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uDBpack.h"
#include "data/uTranslate.h"
#include "data/ulpkgArch.h"
#include "platform/core/messageseam.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/twopicturetree.h"

#include <QAction>
#include <QProgressDialog>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

namespace Box = vardomel::MessageBoxSeam;

// This is the error code shown when a command is refused, both without a connection and, in
// btnDeleteFLDClick, while busy.
constexpr int kNotConnected = TDbpack::kNotConnected;
// A ModalResult or dialog result equal to this counts as accepted.
constexpr int kModalOk = 1;
// btnUsageClick does not measure folders whose id is below this.
constexpr int kFirstMeasuredFolder = 100;
// A body removal shows its progress only when it runs longer than a glance.
constexpr int kBodyRemovalProgressAfterMs = 500;
// The progress dialog copies the worker's counter at this interval.
constexpr int kBodyRemovalPollMs = 100;

// The sender's object name must equal one of the names exactly, and a null sender matches none.
// Handlers shared by several buttons and menu items use this to tell which one fired.
bool NamedOneOf(const QObject* sender, std::initializer_list<const char*> names)
{
    if (!sender)
        return false;
    const QString name = sender->objectName();
    return std::any_of(names.begin(), names.end(),
                       [&](const char* candidate) { return name == QLatin1String(candidate); });
}

// Rights bits the copy and the cut of documents need.
constexpr int kCopyBit = 1;
constexpr int kMoveBit = 4;

// Keeps rows whose cached document grants the given rights bit, in row order. Cut passes bit 4 and
// copy bit 1. Rows of another kind, or documents no longer cached, are dropped.
std::vector<RecordRef> DocumentsGranting(const TfrmArchParameters& cache,
                                         const std::vector<RecordRef>& rows, int bit)
{
    std::vector<RecordRef> granted;
    for (const RecordRef& row : rows) {
        const TDOCUMENT* document =
            row.Kind == RecordKind::Document ? cache.DocumentCache.FindById(row.Id) : nullptr;
        if (document && DecodeRights(document->RightsCode)[bit])
            granted.push_back(row);
    }
    return granted;
}

} // namespace

void TfrmARCHIVE::ReloadCurrentFolderAndShow()
{
    TfrmArchParameters& cache = *Cache();
    const int folderId = cache.CurrentFolder.FOLDID;
    // The folder's children are reloaded before its record is copied back, so the current folder
    // reflects the reloaded cache.
    cache.LoadFolderChildren(folderId);
    cache.CurrentFolder.CopyFolder(cache.FolderCache.FindById(folderId));
    ShowFolderTree();
    RefreshCommands();
}

void TfrmARCHIVE::btnExitClick()
{
    if (const TfrmArchParameters* cache = Cache(); cache && cache->Busy)
        return;
    docsFilling_ = 1;
    treeFilling_ = 1;
    close();
}

void TfrmARCHIVE::btnMoveUpClick(QObject* sender)
{
    int direction = 0;
    // Up buttons give -1 and down buttons +1. Any other sender leaves 0 and returns before the
    // move. Afterwards only the focused pane's list is redrawn.
    if (NamedOneOf(sender, {"btnMoveUp", "mniMoveUp"}))
        direction = -1;
    else if (NamedOneOf(sender, {"btnMoveDown", "mniMoveDown"}))
        direction = 1;
    if (direction == 0 || !CommandAllowed(direction < 0 ? SlotMoveUp : SlotMoveDown))
        return;
    TfrmArchParameters& cache = *Cache();
    cache.MoveSelected(direction);
    if (cache.FocusContext == TfrmArchParameters::FocusFolderTree)
        ShowFolderTreeOfSameDocuments();
    else if (cache.FocusContext == TfrmArchParameters::FocusDocumentList)
        ShowDocuments();
}

// Both factories must exist, and only template kinds 23 and 24 are accepted. A negative result is
// an error code. For kind 23 the result is the new folder's id, which becomes current; otherwise
// it is read as a document id within the current folder.
void TfrmARCHIVE::btnNewFolderClick()
{
    TfrmArchParameters* cache = Cache();
    if (!cache)
        return;
    if (!cache->Connected()) {
        cache->Dbpack().ShowError(kNotConnected);
        return;
    }
    if (!factories_.NewFromTemplate || !factories_.PasteTemplate || !CommandAllowed(SlotNew))
        return;
    const TemplateChoice choice = factories_.NewFromTemplate(*this, cache->CurrentFolder);
    if (choice.ModalResult != kModalOk || (choice.Kind != 23 && choice.Kind != 24))
        return;
    int result = 0;
    {
        // The scope closes before any error is shown or the cache is reloaded.
        BusyScope busy(cache->Busy);
        result = factories_.PasteTemplate(cache->CurrentEmployee.EMPID, cache->CurrentFolder.FOLDID,
                                          choice.Kind, choice.Id);
    }
    if (result < 0) {
        cache->Dbpack().ShowError(result);
        return;
    }
    if (choice.Kind == 23) {
        cache->LoadFolderChildren(result);
        cache->CurrentFolder.CopyFolder(cache->FolderCache.FindById(result));
    } else {
        cache->LoadFolderChildren(cache->CurrentFolder.FOLDID);
        const TDOCUMENT* created = cache->DocumentCache.FindById(result);
        if (created)
            cache->CurrentDocument.CopyDocument(*created);
        else
            cache->CurrentDocument.InitDocument();
    }
    ShowFolderTree();
    RefreshCommands();
}

// The flow runs: pick the target from the focus, confirm, delete under the busy scope, show an
// error on a negative result, then remove body files in the background. Body files are collected
// only for folder deletions.
void TfrmARCHIVE::btnDeleteFLDClick()
{
    TfrmArchParameters* cache = Cache();
    if (!cache || !cache->Connected())
        return;
    if (cache->Busy) {
        cache->Dbpack().ShowError(kNotConnected);
        return;
    }
    const DeletionTarget target =
        DeletionTargetFor(cache->FocusContext, cache->CurrentFolder, cache->CurrentDocument);
    if (target.Kind == 0 || !CommandAllowed(SlotDelete))
        return;
    if (!cache->ConfirmRemoval(DeletionQuestion(target), Box::Abort))
        return;
    int result = 0;
    QStringList bodies;
    {
        BusyScope busy(cache->Busy);
        TDbpack& dbpack = cache->Dbpack();
        // A folder's bodies can be many: they are removed off the window's thread.
        if (target.Kind == 1)
            dbpack.CollectRemovedBodies(&bodies);
        const int who = cache->CurrentEmployee.EMPID;
        result = target.Kind == 1 ? dbpack.DeleteFolder(who, target.Id, 1)
                                  : dbpack.DeleteDocument(who, target.Id, 2);
        // Passing nullptr ends the collection before the local list leaves scope.
        dbpack.CollectRemovedBodies(nullptr);
    }
    if (result < 0) {
        cache->Dbpack().ShowError(result);
        return;
    }
    // This starts before the cache is pruned. It returns at once for an empty list, such as after
    // a document deletion; otherwise Busy stays set until the removal finishes.
    RemoveBodiesInBackground(bodies);
    // When the document's folder is still cached, the document is dropped locally and no folder is
    // read again.
    if (target.Kind == 2 && cache->FolderCache.ContainsId(cache->CurrentFolder.FOLDID)) {
        ForgetDeletedDocument(target.Id);
        return;
    }
    // For a folder deletion the deleted folder was the current one, so its parent becomes current.
    // Otherwise the current folder id is kept.
    const int parentId = cache->CurrentFolder.FOLDMASTERID;
    cache->LoadFolderChildren(parentId);
    const int newCurrentId = target.Kind == 1 ? parentId : cache->CurrentFolder.FOLDID;
    if (target.Kind == 1)
        DropDeletedFolder(*cache, target.Id);
    else
        DropDeletedDocument(*cache, target.Id);
    cache->LoadFolderChildren(newCurrentId);
    cache->CurrentFolder.CopyFolder(cache->FolderCache.FindById(newCurrentId));
    cache->CurrentDocument.InitDocument();
    ShowFolderTree();
    // This also clears any document row that names the deleted object.
    ShowDocuments(); // the list must not keep a row of the deleted document
    RefreshCommands();
}

// Busy is set, and only the completion callback clears it. The worker writes its count of removed
// files into a shared atomic. A timer owned by the dialog copies that count into the dialog. The
// dialog has no cancel button and appears only if the work outlasts half a second.
void TfrmARCHIVE::RemoveBodiesInBackground(const QStringList& bodies)
{
    TfrmArchParameters* cache = Cache();
    if (bodies.isEmpty() || !cache)
        return;
    cache->Busy = true;
    // The counter is shared so it lives as long as whichever of the worker and the timer lambda
    // ends last.
    auto removed = std::make_shared<std::atomic<int>>(0);
    auto* progress = new QProgressDialog(Translate(QStringLiteral("Please, wait...")), QString(), 0,
                                         int(bodies.size()), this);
    progress->setObjectName(QStringLiteral("dlgBodyRemoval"));
    progress->setMinimumDuration(kBodyRemovalProgressAfterMs);
    progress->setValue(0);
    auto* poll = new QTimer(progress);
    connect(poll, &QTimer::timeout, progress,
            [progress, removed] { progress->setValue(*removed); });
    poll->start(kBodyRemovalPollMs);
    BackgroundJob::Start(
        *this,
        [bodies, removed] {
            // The callback's second argument is not used; only the done count is published.
            TDbpack::RemoveBodyFiles(bodies, [removed](int done, int) { *removed = done; });
        },
        [this, cache, progress] {
            // Deleting the dialog also deletes its child timer, which stops any further polling.
            delete progress;
            cache->Busy = false;
            RefreshCommands();
        });
}

// The cache holds the folder of the deleted document: the document and what hangs on it
// leave the cache and its row leaves the list; nothing is read again.
void TfrmARCHIVE::ForgetDeletedDocument(int documentId)
{
    TfrmArchParameters& cache = *Cache();
    DropDeletedDocument(cache, documentId);
    cache.CurrentFolder.CopyFolder(cache.FolderCache.FindById(cache.CurrentFolder.FOLDID));
    cache.CurrentDocument.InitDocument();
    docsFilling_ = 1;
    // The row is found by kind and id. If FindItem returns null, the delete does nothing.
    delete lvwDocs->FindItem({static_cast<int>(RecordKind::Document), documentId});
    lvwDocs->clearSelection();
    docsFilling_ = 0;
    ShowDetails();
    RefreshCommands();
}

void TfrmARCHIVE::btnUpdDocClick()
{
    TfrmArchParameters* cache = Cache();
    if (!ConnectedAndIdle() || !factories_.PropertyEditor)
        return;
    // Only the folder tree or the document list can be edited, and each needs a valid current id.
    // Accepted changes are copied back into the current record, and only that pane is redrawn.
    const int context = cache->FocusContext;
    const bool folderContext = context == TfrmArchParameters::FocusFolderTree;
    const bool documentContext = context == TfrmArchParameters::FocusDocumentList;
    if ((!folderContext && !documentContext) || cache->CurrentFolder.FOLDID < 0 ||
        (documentContext && cache->CurrentDocument.DOCID < 0) || !CommandAllowed(SlotProperty))
        return;
    const ObjectWindowOutcome outcome =
        factories_.PropertyEditor(*this, context, cache->CurrentFolder, cache->CurrentDocument);
    if (!outcome.Changed)
        return;
    if (folderContext) {
        cache->CurrentFolder.CopyFolder(outcome.Folder);
        ShowFolderTree();
    } else {
        cache->CurrentDocument.CopyDocument(outcome.Document);
        ShowDocuments();
    }
    RefreshCommands();
}

void TfrmARCHIVE::btnSaveBodyClick()
{
    vardomel::ProgramObjects& program = vardomel::Program();
    if (!CommandAllowed(SlotDownloadDocument) || !program.lpkgArch || !program.AboutBox)
        return;
    TfrmArchParameters& cache = *Cache();
    const TDOCUMENT* document = nullptr;
    if (cache.FocusContext == TfrmArchParameters::FocusDocumentList)
        document = &cache.CurrentDocument;
    else if (cache.FocusContext == TfrmArchParameters::FocusVersionList)
        document = SingleSelectedVersion();
    // The document list uses the current document and the version list uses the single selected
    // version. A document with no id or an empty body is skipped.
    if (!document || document->DOCID < 0 || document->BodySize < 1)
        return;
    // The record is copied so the save dialog does not hold a pointer into the cache.
    const TDOCUMENT chosen = *document;
    TfrmSaveDoc::Run(*program.lpkgArch, cache, *program.AboutBox, chosen, this);
}

void TfrmARCHIVE::btnQwickViewClick(QObject* sender)
{
    const bool view = NamedOneOf(sender, {"btnQwickView", "mniQwickView"});
    // A double click coming from lvwDocs counts as edit.
    const bool edit = sender == lvwDocs || NamedOneOf(sender, {"btnEditBody", "mniEditBody"});
    ViewerWindow* viewer = factories_.Viewer ? factories_.Viewer() : nullptr;
    if ((!view && !edit) || !viewer || !ConnectedAndIdle())
        return;
    TfrmArchParameters& cache = *Cache();
    const TDOCUMENT* document = nullptr;
    if (cache.FocusContext == TfrmArchParameters::FocusDocumentList)
        document = &cache.CurrentDocument;
    else if (cache.FocusContext == TfrmArchParameters::FocusVersionList &&
             !NamedOneOf(sender, {"btnEditBody"}))
        document = SingleSelectedVersion();
    if (!document || document->DOCID < 0)
        return;
    if (view) {
        if (CommandAllowed(SlotViewDocument))
            viewer->ShowDocument(TDOCUMENT(*document));
        return;
    }
    if (!CommandAllowed(SlotEditDocument) || !CommandSlots_.Buttons[SlotEditDocument].IsEnabled())
        return;
    // The folder id is read before editing so that folder's children can be reloaded afterwards.
    // Only a successful edit reloads it and re-runs the tree change handler.
    const int folderId = cache.CurrentDocument.DOCFOLDID;
    if (!viewer->EditAsFile(cache.CurrentDocument.DOCID))
        return;
    cache.LoadFolderChildren(folderId);
    ShowFolderTree();
    trvFoldersChange(trvFolders->currentItem());
}

void TfrmARCHIVE::btnCopyToclplistClick(QObject* sender)
{
    const bool copy =
        NamedOneOf(sender, {"btnCopyToclplist", "mniCopyToclplist", "mnuCopyToclplist"});
    const bool cut = NamedOneOf(sender, {"btnCutToclplist", "mniCutToclplist", "mnuCutToclplist"});
    if ((!copy && !cut) || !ConnectedAndIdle())
        return;
    TfrmArchParameters& cache = *Cache();
    if (!CommandAllowed(cut ? SlotCut : SlotCopy))
        return;
    ClipboardWindow* clipboard = factories_.Clipboard ? factories_.Clipboard() : nullptr;
    // Both the clipboard window and the list are cleared first. A copy from a pane with no source
    // therefore leaves the clipboard empty.
    if (clipboard)
        clipboard->ClearClipboard();
    cache.ClipboardList.clear();
    const ClipboardSource source =
        ClipboardSourceFor(cache.FocusContext, pgsAttrs->currentWidget() == pgAttr,
                           pgsAttrs->currentWidget() == pgVisa);
    std::vector<RecordRef> rows;
    if (source == ClipboardSource::Documents)
        rows = DocumentsGranting(cache, SelectedRows(*lvwDocs), cut ? kMoveBit : kCopyBit);
    else if (source == ClipboardSource::Attributes)
        rows = SelectedRows(*lvwAttrs);
    else if (source == ClipboardSource::Signatures)
        rows = SelectedRows(*lvwVisas);
    if (source != ClipboardSource::None) {
        cache.ClipboardList = ClipboardEntries(cache, source, rows);
        clipboardMove_ = cut;
        if (clipboard) {
            clipboard->SetMoveFlag(cut);
            clipboard->ShowClipboard();
            if (!clipboard->Form().isVisible())
                btnShowClplistClick(findChild<QToolButton*>(QStringLiteral("btnShowClplist")));
        }
    }
    RefreshCommands();
}

void TfrmARCHIVE::btnPasteFrmClplistClick()
{
    if (!ConnectedAndIdle())
        return;
    TfrmArchParameters& cache = *Cache();
    // The destination is checked before the clipboard window is asked to paste, and a mismatch
    // only warns. After a successful paste the current folder is reloaded.
    if (!PasteDestinationFits(cache.ClipboardKind().Kind, cache.FocusContext)) {
        cache.msgWarning(Translate(QStringLiteral("Wrong destination.")), Box::Error, Box::Ok);
        return;
    }
    ClipboardWindow* clipboard = factories_.Clipboard ? factories_.Clipboard() : nullptr;
    if (!clipboard || !CommandAllowed(SlotPaste) || !clipboard->PasteClipboard())
        return;
    ReloadCurrentFolderAndShow();
}

void TfrmARCHIVE::btnShowClplistClick(QObject* sender)
{
    ClipboardWindow* clipboard = factories_.Clipboard ? factories_.Clipboard() : nullptr;
    if (!clipboard || !ConnectedAndIdle() ||
        !NamedOneOf(sender, {"btnShowClplist", "mniShowClplist"}))
        return;
    QWidget& form = clipboard->Form();
    // The button and the menu item take their checked state from the form's resulting visibility.
    form.setVisible(!form.isVisible());
    if (auto* button = findChild<QToolButton*>(QStringLiteral("btnShowClplist")))
        button->setChecked(form.isVisible());
    if (auto* item = findChild<QAction*>(QStringLiteral("mniShowClplist")))
        item->setChecked(form.isVisible());
}

void TfrmARCHIVE::btnViewAdminClick()
{
    if (factories_.ViewerSettings && CommandAllowed(SlotViewersEditors))
        factories_.ViewerSettings(*this);
}

void TfrmARCHIVE::btnAssingmentsClick()
{
    if (!factories_.AccessManagement || !CommandAllowed(SlotAccessManagement))
        return;
    TfrmArchParameters& cache = *Cache();
    const int context = cache.FocusContext;
    const ObjectWindowOutcome outcome =
        factories_.AccessManagement(*this, context, cache.CurrentFolder, cache.CurrentDocument);
    // Only an accepted result copies both records back.
    if (outcome.ModalResult != kModalOk)
        return;
    // The window may have changed drawers anywhere: the tree is refilled in any case.
    cache.CurrentFolder.CopyFolder(outcome.Folder);
    cache.CurrentDocument.CopyDocument(outcome.Document);
    ShowFolderTree();
    ShowDocuments();
    HighlightActivePane();
    RefreshCommands();
}

void TfrmARCHIVE::btnEmpAdminClick()
{
    if (factories_.Users && CommandAllowed(SlotUsers))
        factories_.Users(*this);
}

void TfrmARCHIVE::btnTemplatesClick()
{
    if (factories_.Templates && CommandAllowed(SlotTemplates))
        factories_.Templates(*this);
}

void TfrmARCHIVE::btnFindClick()
{
    if (!factories_.Search || !CommandAllowed(SlotSearch))
        return;
    TfrmArchParameters& cache = *Cache();
    const int folderId = cache.CurrentFolder.FOLDID;
    if (folderId < 0)
        return;
    // The current folder's children are loaded before the search opens. ShowFoundObject acts only
    // on an accepted result.
    cache.LoadFolderChildren(folderId);
    const int result = factories_.Search(*this, SearchStart::Search);
    ShowFoundObject(result);
}

void TfrmARCHIVE::btnRestoreDataClick()
{
    if (!factories_.Search || !CommandAllowed(SlotLoadSnapshot))
        return;
    const int result = factories_.Search(*this, SearchStart::LoadSnapshot);
    if (result >= 0)
        ShowFoundObject(result);
}

void TfrmARCHIVE::ShowFoundObject(int modalResult)
{
    if (modalResult != kModalOk)
        return;
    ShowFolderTree();
    lvwDocs->setFocus();
    RefreshCommands();
}

void TfrmARCHIVE::btnUsageClick()
{
    TfrmArchParameters* cache = Cache();
    if (!cache || cache->Busy || !cache->Connected())
        return;
    // The folder must be cached and have an id of 100 or more. The file list is read on the
    // window's thread, and a failure to read it shows the general database error.
    const TFOLDER* cached = cache->FolderCache.FindById(cache->CurrentFolder.FOLDID);
    if (!cached || cached->FOLDID < kFirstMeasuredFolder)
        return;
    bool failed = false;
    const QStringList bodies = cache->Dbpack().FolderBodyFiles(cached->FOLDID, &failed);
    if (failed) {
        cache->Dbpack().ShowError(TDbpack::kOtherDbError);
        return;
    }
    // Reading the sizes of a large folder's files can take long: it runs off the window's
    // thread, under the busy flag that refuses other commands meanwhile.
    auto folder = std::make_shared<TFOLDER>();
    // The folder is copied into a shared snapshot, so the message names the measured folder even
    // if the current folder changes meanwhile.
    folder->CopyFolder(*cached);
    auto sizes = std::make_shared<TDbpack::BodySizes>();
    cache->Busy = true;
    RefreshCommands();
    BackgroundJob::Start(
        *this, [bodies, sizes] { *sizes = TDbpack::MeasureBodyFiles(bodies, 0); },
        [this, cache, folder, sizes] {
            // Busy is cleared before the result is read. Commands are therefore enabled again even
            // when an error follows.
            cache->Busy = false;
            RefreshCommands();
            // AcceptBodySizes returns a negative error code instead of a byte count when it fails.
            const qint64 bytes = cache->Dbpack().AcceptBodySizes(*sizes);
            if (bytes < 0) {
                cache->Dbpack().ShowError(static_cast<int>(bytes));
                return;
            }
            cache->msgWarning(StorageUseMessage(*folder, bytes), Box::Information, Box::Ok);
        });
}

void TfrmARCHIVE::btnPaymentsClick()
{
    if (!factories_.Payments || !CommandAllowed(SlotPaymentLog))
        return;
    const TfrmArchParameters& cache = *Cache();
    const TDEPTMENT* scope = ScopeDeptment(cache.CurrentEmployee, cache.DepartmentCache);
    // When no scope department is found, -1 is passed.
    factories_.Payments(*this, scope ? scope->DEPTID : -1);
}

void TfrmARCHIVE::btnExportClick()
{
    if (!factories_.ChooseTargetFolder || !factories_.BatchExport || !CommandAllowed(SlotExport))
        return;
    const TfrmArchParameters& cache = *Cache();
    // Export works only from the folder tree with a valid current folder. A copy is taken before
    // the directory dialog opens, and an empty target means nothing is exported.
    if (cache.FocusContext != TfrmArchParameters::FocusFolderTree || cache.CurrentFolder.FOLDID < 0)
        return;
    const TFOLDER folder = cache.CurrentFolder;
    const QString target =
        factories_.ChooseTargetFolder(*this, Translate(QStringLiteral("Select target directory")),
                                      {Translate(QStringLiteral("Folder")), folder.FOLDCODE.str(),
                                       Translate(QStringLiteral("wil be saved in the directory"))});
    if (!target.isEmpty())
        factories_.BatchExport(*this, folder, target);
}

void TfrmARCHIVE::DropFoldtreeDropped(const QStringList& paths)
{
    if (!factories_.BatchImport || !CommandAllowed(SlotNew))
        return;
    const TFOLDER target = Cache()->CurrentFolder;
    // The import targets a copy of the current folder, which is reloaded only when the import
    // reports success.
    const bool imported = factories_.BatchImport(*this, target, paths);
    if (imported)
        ReloadCurrentFolderAndShow();
}

void TfrmARCHIVE::mnuHelpClick()
{
    OpenWebHelp();
}

void TfrmARCHIVE::mniHelpClick()
{
    const TAboutBox* holder = vardomel::Program().AboutBox;
    if (!holder)
        return;
    // The about window is built on the stack from the program's about box and shown modally.
    TAboutBoxForm about(*holder, this);
    vardomel::ModalSeam::Run(about);
}

void TfrmARCHIVE::TranslateProgramWindows()
{
    // The main form, the viewer and the clipboard form are all retranslated, the last only when
    // the clipboard factory gives a window.
    lvwSubs_->TranslateForm(*this);
    TranslateViewer();
    if (ClipboardWindow* clipboard = factories_.Clipboard ? factories_.Clipboard() : nullptr)
        lvwSubs_->TranslateForm(clipboard->Form());
}

// The viewer is made before the translation objects and lives as long as the program, so its
// title, too, is translated here.
void TfrmARCHIVE::TranslateViewer()
{
    ViewerWindow* viewer = factories_.Viewer ? factories_.Viewer() : nullptr;
    if (!viewer)
        return;
    QWidget& form = viewer->Form();
    lvwSubs_->TranslateForm(form);
    form.setWindowTitle(lvwSubs_->Translate(form.windowTitle()));
}

void TfrmARCHIVE::mnuNLSClick(QObject* sender)
{
    TAboutBox* holder = vardomel::Program().AboutBox;
    if (!holder)
        return;
    const int language = ChosenLanguage(sender, holder->LanguageIndex);
    // A negative result from ChosenLanguage means nothing to switch.
    if (language < 0)
        return;
    // SwitchLanguage calls back to retranslate the windows. After that, the texts the code builds
    // itself are remade.
    SwitchLanguage(*holder, *lvwSubs_, language, [this] { TranslateProgramWindows(); });
    RemakeLanguageTexts();
}

void TfrmARCHIVE::RemakeLanguageTexts()
{
    // The status is reshown only when a status maker is set, and the pane captions only while
    // connected.
    if (statusMaker_)
        ShowStatus(statusMaker_);
    const TfrmArchParameters* cache = Cache();
    if (!cache || !cache->Connected())
        return;
    ShowDocumentPaneCaption();
    ShowDetailCaption();
}

void TfrmARCHIVE::btnChngPasClick()
{
    // A password change is refused while the cache is busy.
    if (const TfrmArchParameters* cache = Cache(); cache && cache->Busy)
        return;
    if (LogonRoad* road = Road())
        road->ChangePassword();
}
