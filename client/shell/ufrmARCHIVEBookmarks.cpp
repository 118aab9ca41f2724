// The main window's bookmarks: adding, the "Go to..." menu and following one.

#include "client/common/program.h"
#include "client/common/uPics.h"
#include "client/shell/ufrmARCHIVE.h"
#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

// Each "Go to..." entry is named with this prefix followed by its bookmark index, as in
// "mniBook3". mitBook1Click ignores any sender whose name lacks the prefix.
constexpr const char* kBookmarkItemPrefix = "mniBook";
// This dynamic property carries the entry's bookmark index as an int. mitBook1Click reads it back
// and checks that it is numeric before using it.
constexpr const char* kTagProperty = "tag";
// The entries are tested against a set of byte values.
constexpr int kLastOpenableBookmark = 255;

// The result only chooses between the drawer and non-drawer icons in FolderBookmarkImage. It is
// true when the governing owner found through the folder and owner caches has Flag 1.
bool IsDrawer(const TfrmArchParameters& cache, int folderId)
{
    return FindGoverningOwner(cache.FolderCache, cache.OwnerCache, folderId).Flag == 1;
}

// Bookmarks are matched by their Record alone, so the display text plays no part.
// BookmarkCandidate uses this to refuse duplicates.
bool IsBookmarked(const TDisplayStrings& bookmarks, RecordRef record)
{
    return std::any_of(bookmarks.begin(), bookmarks.end(),
                       [&](const DisplayItem& item) { return item.Record == record; });
}

// The caller must pass an index inside Bookmarks. Later bookmarks shift down by one, so the menu
// entries are rebuilt on every drop-down to keep their indices current.
void DeleteBookmark(TfrmArchParameters& cache, int index)
{
    cache.Bookmarks.erase(cache.Bookmarks.begin() + index);
}

// The folder's children are loaded before the cache lookup. If the folder is still not cached, the
// bookmark is treated as stale, deleted and false is returned. On success the current document is
// cleared first, so no document of an earlier folder stays current.
bool FollowFolderBookmark(TfrmArchParameters& cache, int index, int folderId)
{
    cache.LoadFolderChildren(folderId);
    const TFOLDER* folder = cache.FolderCache.FindById(folderId);
    if (!folder) {
        DeleteBookmark(cache, index);
        return false;
    }
    cache.CurrentDocument.InitDocument();
    cache.CurrentFolder.CopyFolder(*folder);
    cache.FocusContext = TfrmArchParameters::FocusFolderTree;
    return true;
}

// The document must already be cached, because its folder id is taken from the record. Each of the
// three lookups can fail, and every failure deletes the bookmark and returns false.
bool FollowDocumentBookmark(TfrmArchParameters& cache, int index, int documentId)
{
    const TDOCUMENT* document = cache.DocumentCache.FindById(documentId);
    if (!document) {
        DeleteBookmark(cache, index);
        return false;
    }
    const int folderId = document->DOCFOLDID; // the reload may replace the record
    cache.LoadFolderChildren(folderId);
    const TFOLDER* folder = cache.FolderCache.FindById(folderId);
    if (!folder) {
        DeleteBookmark(cache, index);
        return false;
    }
    cache.CurrentDocument.InitDocument();
    // If the reload left no record for this id, the bookmark is deleted even though its folder was
    // found.
    document = cache.DocumentCache.FindById(documentId);
    if (!document) {
        DeleteBookmark(cache, index);
        return false;
    }
    cache.CurrentDocument.CopyDocument(*document);
    cache.CurrentFolder.CopyFolder(*folder);
    // The document list takes the focus, so BookmarkCandidate would now propose this document and
    // refuse it as already bookmarked.
    cache.FocusContext = TfrmArchParameters::FocusDocumentList;
    return true;
}

} // namespace

// Returns an image-list index for a folder bookmark, chosen by life state. For state 1500 only
// folder ids 1, 2 and 3 get an icon. The drawer test matters only for the grouped states: a drawer
// in state 1504 gets 7, a non-drawer gets 11. Unlisted states give -1.
int FolderBookmarkImage(const TFOLDER& folder, bool isDrawer)
{
    switch (folder.FOLDLIFESTTUS) {
    case 1500:
        switch (folder.FOLDID) {
        case 1:
            return 0;
        case 2:
            return 4;
        case 3:
            return 3;
        default:
            return -1;
        }
    case 1501:
        return 1;
    case 1502:
        return 2;
    case 1503:
    case 1505:
    case 1507:
    case 1513:
        return isDrawer ? 5 : 8;
    case 1504:
    case 1506:
        return isDrawer ? 7 : 11;
    case 1511:
        return 10;
    case 1521:
    case 1523:
        return 9;
    default:
        return -1;
    }
}

// Works like the folder version but uses DOCLIFESTUS and has no drawer variant; unlisted states
// give -1.
int DocumentBookmarkImage(const TDOCUMENT& document)
{
    switch (document.DOCLIFESTUS) {
    case 1503:
    case 1505:
    case 1507:
    case 1514:
        return 12;
    case 1504:
    case 1506:
        return 15;
    case 1512:
        return 14;
    case 1522:
        return 13;
    default:
        return -1;
    }
}

// The record is looked up again on every call, so the icon follows the record's current state. A
// record that has left the cache, or a kind other than folder or document, gives -1.
int BookmarkImage(const DisplayItem& bookmark, const TfrmArchParameters& cache)
{
    if (bookmark.Record.Kind == RecordKind::Folder) {
        const TFOLDER* folder = cache.FolderCache.FindById(bookmark.Record.Id);
        return folder ? FolderBookmarkImage(*folder, IsDrawer(cache, folder->FOLDID)) : -1;
    }
    if (bookmark.Record.Kind == RecordKind::Document) {
        const TDOCUMENT* document = cache.DocumentCache.FindById(bookmark.Record.Id);
        return document ? DocumentBookmarkImage(*document) : -1;
    }
    return -1;
}

// Requires a valid list index that is also no more than 255. With 300 bookmarks, index 256 is
// refused; with none, nothing opens.
bool BookmarkIndexOpens(int index, int bookmarkCount)
{
    return index >= 0 && index < bookmarkCount && index <= kLastOpenableBookmark;
}

// The folder tree and attribute list propose the current folder, labelled by FOLDCODE. The
// document list and signature list propose the current document, labelled by DOCCODELOCAL. The
// record must still be cached, and one already bookmarked yields no candidate, so duplicates never
// get in.
std::optional<DisplayItem> BookmarkCandidate(const TfrmArchParameters& cache)
{
    std::optional<DisplayItem> candidate;
    switch (cache.FocusContext) {
    case TfrmArchParameters::FocusFolderTree:
    case TfrmArchParameters::FocusAttributeList:
        if (const TFOLDER* folder = cache.FolderCache.FindById(cache.CurrentFolder.FOLDID))
            candidate = DisplayItem{folder->FOLDCODE.str(), {RecordKind::Folder, folder->FOLDID}};
        break;
    case TfrmArchParameters::FocusDocumentList:
    case TfrmArchParameters::FocusSignatureList:
        if (const TDOCUMENT* document = cache.DocumentCache.FindById(cache.CurrentDocument.DOCID))
            candidate =
                DisplayItem{document->DOCCODELOCAL.str(), {RecordKind::Document, document->DOCID}};
        break;
    default:
        break;
    }
    if (candidate && IsBookmarked(cache.Bookmarks, candidate->Record))
        candidate.reset();
    return candidate;
}

// The new bookmark is appended, so it takes the last index and the last menu entry. False means
// nothing was added.
bool AddBookmark(TfrmArchParameters& cache)
{
    std::optional<DisplayItem> candidate = BookmarkCandidate(cache);
    if (!candidate)
        return false;
    cache.Bookmarks.push_back(std::move(*candidate));
    return true;
}

// Returns true only when a folder or document became current. A bookmark of any other kind is left
// in place and returns false.
bool FollowBookmark(TfrmArchParameters& cache, int index)
{
    if (!BookmarkIndexOpens(index, static_cast<int>(cache.Bookmarks.size())))
        return false;
    // The reference is copied by value because the follow functions may erase the bookmark it came
    // from.
    const RecordRef record = cache.Bookmarks[static_cast<size_t>(index)].Record;
    if (record.Kind == RecordKind::Folder)
        return FollowFolderBookmark(cache, index, record.Id);
    if (record.Kind == RecordKind::Document)
        return FollowDocumentBookmark(cache, index, record.Id);
    return false;
}

// ---- the window's handlers ----

void TfrmARCHIVE::btnAddToCtackClick()
{
    TfrmArchParameters* cache = Cache();
    // Nothing is added while the cache is busy. Commands are refreshed only when a bookmark was
    // actually added.
    if (cache && !cache->Busy && AddBookmark(*cache))
        RefreshCommands();
}

void TfrmARCHIVE::btnRemFrmStackClick()
{
    TfrmArchParameters* cache = Cache();
    // Every bookmark is removed; the menu shows none the next time it opens.
    if (cache && !cache->Busy)
        cache->Bookmarks.clear();
}

void TfrmARCHIVE::mnuBookBeforeDropDown()
{
    // The menu is rebuilt from scratch on each drop-down, so entry indices match the current
    // positions in Bookmarks.
    mnuGoto->clear(); // deletes the entries, which the menu owns
    mnuGoto->setEnabled(true);
    mnuGoto->menuAction()->setEnabled(true);
    const TfrmArchParameters* cache = Cache();
    // Without a cache the count is 0, so the loop never dereferences cache.
    const int count = cache ? static_cast<int>(cache->Bookmarks.size()) : 0;
    const TfrmPics* pics = vardomel::Program().frmPics;
    for (int i = 0; i < count; ++i) {
        const DisplayItem& bookmark = cache->Bookmarks[static_cast<size_t>(i)];
        auto* item = new QAction(bookmark.Text, mnuGoto);
        item->setObjectName(QLatin1String(kBookmarkItemPrefix) + QString::number(i));
        item->setProperty(kTagProperty, i);
        if (pics)
            item->setIcon(pics->Imlitems.Icon(BookmarkImage(bookmark, *cache)));
        // The lambda hands the action itself to the click handler as sender. The action is a child
        // of mnuGoto, so the next clear deletes it along with the connection.
        connect(item, &QAction::triggered, this, [this, item] { mitBook1Click(item); });
        mnuGoto->addAction(item);
    }
    // With no bookmarks, both the menu and the action that opens it end up disabled.
    mnuGoto->setEnabled(count > 0);
    mnuGoto->menuAction()->setEnabled(count > 0);
}

// The index is re-checked against the current size because Bookmarks may have changed since the
// menu was built, for example by a clear. The tree is redrawn only when FollowBookmark succeeds.
// Commands are refreshed in every case, since a failed follow may have deleted the bookmark.
void TfrmARCHIVE::mitBook1Click(QObject* sender)
{
    TfrmArchParameters* cache = Cache();
    auto* item = qobject_cast<QAction*>(sender);
    if (!cache || cache->Busy || !item ||
        !item->objectName().startsWith(QLatin1String(kBookmarkItemPrefix)))
        return;
    bool numeric = false;
    const int index = item->property(kTagProperty).toInt(&numeric);
    if (!numeric || !BookmarkIndexOpens(index, static_cast<int>(cache->Bookmarks.size())))
        return;
    if (FollowBookmark(*cache, index))
        ShowFolderTree();
    RefreshCommands();
}
