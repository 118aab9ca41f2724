// The main window's folder tree, document list and detail pane, and the focus between them.

#include "client/common/uListViews.h"
#include "client/common/uListViewsFill.h"
#include "client/shell/ufrmARCHIVE.h"
#include "data/uArchParameters.h"
#include "platform/ui/twopicturetree.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTreeWidgetItemIterator>

namespace {

constexpr int kArchiveSignatures = 1;
constexpr int kFirstAttributePage = 2;
constexpr int kSignaturePage = 3;

bool IsDocumentContext(int focusContext)
{
    return focusContext == TfrmArchParameters::FocusDocumentList ||
           focusContext == TfrmArchParameters::FocusSignatureList ||
           focusContext == TfrmArchParameters::FocusVersionList;
}

bool IsFolderContext(int focusContext)
{
    return focusContext == TfrmArchParameters::FocusFolderTree ||
           focusContext == TfrmArchParameters::FocusAttributeList;
}

} // namespace

PaneCaptionSources TfrmARCHIVE::CaptionSources() const
{
    const TfrmArchParameters& cache = *Cache();
    return {cache.FolderCache, cache.OwnerCache, cache.ParameterCache};
}

// Keys, not item pointers, carry the opened nodes across the rebuild, because FillFolderTree
// replaces the items and only the key finds the matching node afterwards.
void TfrmARCHIVE::ShowFolderTree()
{
    TfrmArchParameters* cache = Cache();
    if (!cache)
        return;
    // The rebuilt tree keeps the nodes the user had opened.
    QList<vardomel::TreeItemKey> opened;
    for (QTreeWidgetItemIterator it(trvFolders); *it; ++it) {
        if ((*it)->isExpanded())
            opened << vardomel::TwoPictureTree::KeyOf(*it);
    }
    // While treeRestoring_ is set, trvFoldersExpanded ignores every expansion, so neither the fill
    // nor the re-expanding loop below queues a folder read.
    treeRestoring_ = true;
    // The current folder's id goes to the fill, and so does treeFilling_; trvFoldersChange and
    // trvFoldersExpanded ignore tree signals while treeFilling_ is non-zero.
    lvwSubs_->FillFolderTree(*trvFolders, FillSourcesOf(*cache), 1, treeFilling_,
                             cache->CurrentFolder.FOLDID, TreeKinds::Folders);
    for (const vardomel::TreeItemKey& key : opened) {
        if (QTreeWidgetItem* node = trvFolders->FindItem(key))
            node->setExpanded(true);
    }
    MarkUnreadFolders();
    treeRestoring_ = false;
}

// QScopedValueRollback sets documentsUnchanged_ only for this rebuild and restores the old value
// on every return path. While the flag is set, trvFoldersChange keeps the document list if the
// reselected folder is the one already listed.
void TfrmARCHIVE::ShowFolderTreeOfSameDocuments()
{
    const QScopedValueRollback unchanged(documentsUnchanged_, true);
    ShowFolderTree();
}

// A childless folder node that is not yet in foldersRead_ gets an expand arrow anyway, so the user
// can open it to start a read. Once a folder is read or has children, its arrow follows its
// children. Non-folder nodes never get the forced arrow.
void TfrmARCHIVE::MarkUnreadFolders()
{
    for (QTreeWidgetItemIterator it(trvFolders); *it; ++it) {
        const vardomel::TreeItemKey key = vardomel::TwoPictureTree::KeyOf(*it);
        const bool unread = key.Kind == static_cast<int>(RecordKind::Folder) &&
                            (*it)->childCount() == 0 && !foldersRead_.contains(key.Id);
        (*it)->setChildIndicatorPolicy(unread ? QTreeWidgetItem::ShowIndicator
                                              : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
}

void TfrmARCHIVE::trvFoldersExpanded(QTreeWidgetItem* node)
{
    const vardomel::TreeItemKey key = vardomel::TwoPictureTree::KeyOf(node);
    // Only a user expansion of a childless, unread folder node leads to a read. Expansions during
    // a fill or restore, of other kinds of node, or of folders already read or with children, do
    // nothing.
    if (treeRestoring_ || treeFilling_ != 0 || key.Kind != static_cast<int>(RecordKind::Folder) ||
        node->childCount() > 0 || foldersRead_.contains(key.Id))
        return;
    // Read after the view has finished expanding: the read rebuilds the tree.
    QMetaObject::invokeMethod(
        this,
        [this, key] {
            if (foldersRead_.contains(key.Id))
                return; // a double-click has read it meanwhile
            ReadFolder(key.Id);
            if (QTreeWidgetItem* reread = trvFolders->FindItem(key))
                reread->setExpanded(true);
        },
        Qt::QueuedConnection);
}

void TfrmARCHIVE::ReadFolder(int folderId)
{
    TfrmArchParameters* cache = Cache();
    // Without a cache, while the cache is Busy, or for an id not in FolderCache, nothing happens
    // and the folder is not marked as read, so a later expansion can try again.
    if (!cache || cache->Busy || !cache->FolderCache.FindById(folderId))
        return;
    cache->LoadFolderChildren(folderId);
    // The folder is marked as read before the rebuild, so MarkUnreadFolders inside ShowFolderTree
    // already drops the forced arrow for it.
    foldersRead_.insert(folderId);
    // Reading a folder's neighbourhood reads again what the document list and the details
    // show, unchanged: they are not filled again.
    ShowFolderTreeOfSameDocuments();
    RefreshCommands();
}

bool TfrmARCHIVE::trvFoldersChanging(QTreeWidgetItem* next) const
{
    const vardomel::TreeItemKey key = vardomel::TwoPictureTree::KeyOf(next);
    // This is the veto for a tree selection change. Moving to no item is allowed; otherwise
    // FolderNodeSelectable decides from the node's kind and id.
    return !next || FolderNodeSelectable(key.Kind, key.Id);
}

void TfrmARCHIVE::trvFoldersChange(QTreeWidgetItem* node)
{
    TfrmArchParameters* cache = Cache();
    // The handler ignores changes while the tree is filling, and ignores any node that is not the
    // tree's current item.
    if (treeFilling_ != 0 || !cache || !node || node != trvFolders->currentItem())
        return;
    const vardomel::TreeItemKey key = vardomel::TwoPictureTree::KeyOf(node);
    // Selecting a node that is not a folder passes nullptr to CopyFolder.
    const TFOLDER* folder = key.Kind == static_cast<int>(RecordKind::Folder)
                                ? cache->FolderCache.FindById(key.Id)
                                : nullptr;
    cache->CurrentFolder.CopyFolder(folder);
    // The list is kept only inside ShowFolderTreeOfSameDocuments and only when the same folder is
    // reselected. Example: reading folder 7 while folder 7 is listed rebuilds the tree and
    // reselects 7, and only the caption is redrawn.
    if (documentsUnchanged_ && folder && folder->FOLDID == listedFolder_)
        ShowDocumentPaneCaption(); // its documents are listed already
    else
        ShowDocuments();
    RefreshCommands();
}

void TfrmARCHIVE::trvFoldersDblClick()
{
    TfrmArchParameters* cache = Cache();
    QTreeWidgetItem* node = trvFolders->currentItem();
    const vardomel::TreeItemKey key = vardomel::TwoPictureTree::KeyOf(node);
    // A double click acts only on a current node of folder kind. Reading it rebuilds the tree
    // through ReadFolder.
    if (!cache || key.Kind != static_cast<int>(RecordKind::Folder))
        return;
    ReadFolder(key.Id);
}

bool TfrmARCHIVE::eventFilter(QObject* watched, QEvent* event)
{
    // Focus entering any watched widget is routed to trvFoldersEnter, which maps the widget to a
    // pane and focus context. The event is not consumed.
    if (event->type() == QEvent::FocusIn && watched->isWidgetType())
        trvFoldersEnter(static_cast<QWidget*>(watched));
    if (event->type() == QEvent::KeyPress && (watched == trvFolders || watched == lvwDocs)) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        // The keypad Enter key carries KeypadModifier, so that modifier alone is accepted. With
        // Shift, Ctrl or Alt held, the key passes through to the view.
        const bool plainEnter = (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
                                !(key.modifiers() & ~Qt::KeypadModifier);
        // Enter does what a double click does: in the tree it opens the folder, in the
        // document list it runs the list's command on the current document.
        if (plainEnter && watched == trvFolders) {
            trvFoldersDblClick();
            // Returning true consumes the key, so the view does not handle it as well.
            return true;
        }
        if (plainEnter && watched == lvwDocs) {
            btnQwickViewClick(lvwDocs);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// This handles focus entering any of the five views. ActivePane is set only for the tree and the
// document list, so moving focus to a detail list changes FocusContext but keeps the previous
// pane.
void TfrmARCHIVE::trvFoldersEnter(QWidget* view)
{
    TfrmArchParameters* cache = Cache();
    if (!cache)
        return;
    const int oldPane = cache->ActivePane;
    if (view == trvFolders) {
        cache->ActivePane = TfrmArchParameters::PaneFolderTree;
        cache->FocusContext = TfrmArchParameters::FocusFolderTree;
    } else if (view == lvwDocs) {
        cache->ActivePane = TfrmArchParameters::PaneDocumentList;
        cache->FocusContext = TfrmArchParameters::FocusDocumentList;
        // lvwDocsChange does the same clearing but returns early while the list is filling. This
        // line clears the document in that case as well.
        if (lvwDocs->selectedItems().size() != 1)
            cache->CurrentDocument.InitDocument();
        lvwDocsChange();
    } else if (view == lvwVersions) {
        cache->FocusContext = TfrmArchParameters::FocusVersionList;
    } else if (view == lvwAttrs) {
        cache->FocusContext = TfrmArchParameters::FocusAttributeList;
    } else if (view == lvwVisas) {
        cache->FocusContext = TfrmArchParameters::FocusSignatureList;
    }
    // Moving between detail lists keeps ActivePane, so the details are not refilled by this call
    // then.
    if (cache->ActivePane != oldPane)
        ShowDetails();
    HighlightActivePane();
}

void TfrmARCHIVE::lvwDocsChange()
{
    TfrmArchParameters* cache = Cache();
    if (docsFilling_ != 0 || !cache)
        return;
    const QList<QTreeWidgetItem*> selected = lvwDocs->selectedItems();
    // -1 stands for no single document: nothing, several items or a non-document node is selected.
    // If FindById finds no record, the current document is cleared.
    int wantedId = -1;
    if (selected.size() == 1) {
        const vardomel::TreeItemKey key = vardomel::TwoPictureTree::KeyOf(selected.front());
        if (key.Kind == static_cast<int>(RecordKind::Document))
            wantedId = key.Id;
    }
    if (const TDOCUMENT* document = cache->DocumentCache.FindById(wantedId))
        cache->CurrentDocument.CopyDocument(*document);
    else
        cache->CurrentDocument.InitDocument();
    ShowDetails();
    RefreshCommands();
}

void TfrmARCHIVE::ShowDocuments()
{
    TfrmArchParameters* cache = Cache();
    if (!cache)
        return;
    ShowDocumentPaneCaption();
    // docsFilling_ makes lvwDocsChange ignore the selection changes that the fill itself causes.
    // listedFolder_ records the listed folder for the check in trvFoldersChange.
    docsFilling_ = 1;
    listedFolder_ = cache->CurrentFolder.FOLDID;
    // The current document's id goes to the fill, which returns its row. That row is made current
    // and selected, so the same document stays chosen after a refill.
    QTreeWidgetItem* selected =
        lvwSubs_->FillDocumentList(lvwDocs, nullptr, FillSourcesOf(*cache), 1,
                                   cache->CurrentFolder.FOLDID, cache->CurrentDocument.DOCID);
    if (selected) {
        lvwDocs->setCurrentItem(selected);
        selected->setSelected(true);
    }
    docsFilling_ = 0;
    lvwDocs->FitColumnsToContents();
    // ShowDetails runs after docsFilling_ is reset, so it reflects the refilled list.
    ShowDetails();
}

void TfrmARCHIVE::ShowDocumentPaneCaption()
{
    const TFOLDER& folder = Cache()->CurrentFolder;
    // A negative folder id gets an empty caption.
    pnlDocs1Caption->setText(folder.FOLDID < 0 ? QString()
                                               : DocumentPaneCaption(folder, CaptionSources()));
}

void TfrmARCHIVE::ShowDetailCaption()
{
    const TfrmArchParameters& cache = *Cache();
    QString caption;
    // The caption follows detailSubject_, not the focus. It stays empty when the chosen subject's
    // id is negative.
    if (detailSubject_ == DetailSubject::Folder && cache.CurrentFolder.FOLDID >= 0)
        caption = FolderDetailCaption(cache.CurrentFolder, CaptionSources());
    else if (detailSubject_ == DetailSubject::Document && cache.CurrentDocument.DOCID >= 0)
        caption = DocumentDetailCaption(cache.CurrentDocument, cache.ParameterCache);
    pnlAttrs1Caption->setText(caption);
}

void TfrmARCHIVE::ShowDetails()
{
    TfrmArchParameters* cache = Cache();
    if (!cache)
        return;
    // A focus context in neither set, such as FocusNone, leaves the detail pane as it is.
    if (IsFolderContext(cache->FocusContext))
        ShowFolderDetails();
    else if (IsDocumentContext(cache->FocusContext))
        ShowDocumentDetails();
}

void TfrmARCHIVE::ShowFolderDetails()
{
    const TfrmArchParameters& cache = *Cache();
    const TFOLDER& folder = cache.CurrentFolder;
    detailSubject_ = DetailSubject::Folder;
    ShowDetailCaption();
    const FillSources sources = FillSourcesOf(cache);
    lvwSubs_->FillAttributeList(lvwAttrs, sources, folder, kFirstAttributePage);
    lvwSubs_->FillSignatureList(lvwVisas, sources, folder, kSignaturePage, kArchiveSignatures);
    // Folders have no versions, so an open Versions tab is switched to the attribute page before
    // the tab is hidden.
    if (pgsAttrs->currentWidget() == pgVersions)
        pgsAttrs->setCurrentWidget(pgAttr);
    ShowVersionsPage(false);
    FitDetailColumns();
}

void TfrmARCHIVE::ShowVersionsPage(bool shown)
{
    // Showing or hiding a tab lays out the whole detail pane again, also when it changes
    // nothing.
    const int page = pgsAttrs->indexOf(pgVersions);
    if (pgsAttrs->isTabVisible(page) != shown)
        pgsAttrs->setTabVisible(page, shown);
}

void TfrmARCHIVE::FitDetailColumns()
{
    for (vardomel::TwoPictureTree* list : {lvwAttrs, lvwVisas, lvwVersions})
        list->FitColumnsToContents();
}

void TfrmARCHIVE::ShowDocumentDetails()
{
    const TfrmArchParameters& cache = *Cache();
    const TDOCUMENT& document = cache.CurrentDocument;
    detailSubject_ = DetailSubject::Document;
    ShowDetailCaption();
    const FillSources sources = FillSourcesOf(cache);
    lvwSubs_->FillAttributeList(lvwAttrs, sources, document, kFirstAttributePage);
    lvwSubs_->FillSignatureList(lvwVisas, sources, document, kSignaturePage, kArchiveSignatures);
    ShowVersionsPage(true);
    lvwSubs_->FillDocumentList(lvwVersions, nullptr, sources, DocumentListKinds::Versions,
                               document.DOCFOLDID, document.DOCID);
    FitDetailColumns();
}

void TfrmARCHIVE::SetPaneColour(QWidget& panel, const QColor& colour)
{
    // Only the Window role changes; other palette roles of the panel stay as they were.
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, colour);
    panel.setPalette(palette);
}

void TfrmARCHIVE::SetPaneBorder(QWidget& panel, int width)
{
    // The border is drawn as the layout's margins, so a panel without a layout gets no border.
    if (QLayout* layout = panel.layout())
        layout->setContentsMargins(width, width, width, width);
}

void TfrmARCHIVE::HighlightActivePane()
{
    const TfrmArchParameters* cache = Cache();
    // Without a cache, the look for PaneNone and FocusNone is used. pnlAll's window colour is the
    // base colour the highlight is computed against.
    const PaneHighlight look =
        PaneHighlightFor(cache ? cache->ActivePane : TfrmArchParameters::PaneNone,
                         cache ? cache->FocusContext : TfrmArchParameters::FocusNone,
                         pnlAll->palette().color(QPalette::Window));
    SetPaneColour(*pnlFold, look.Folders);
    SetPaneColour(*pnlDocs, look.Documents);
    SetPaneColour(*pnlAttrs, look.Details);
    SetPaneBorder(*pnlFold, look.FoldersBorder);
    SetPaneBorder(*pnlDocs, look.DocumentsBorder);
    // The views and the tab widget are repainted so that they show the new look at once.
    trvFolders->viewport()->update();
    lvwDocs->viewport()->update();
    pgsAttrs->update();
    // RefreshCommands needs the command buttons. The presence of the first button is the test that
    // they exist yet.
    if (!CommandSlots_.Buttons[0].IsPresent())
        return; // still being built
    RefreshCommands();
}
