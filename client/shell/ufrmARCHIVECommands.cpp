/*
 * Holds the window-free logic behind the main window's commands: choosing what Delete and Copy act
 * on, whether a paste fits, and building their texts. DropDeletedFolder and DropDeletedDocument
 * gather the ids to remove and pass them to DropObjects. DropObjects erases dependent records
 * cache by cache, collecting attribute, stamp and owner ids along the way. Those ids then prune
 * later caches, the bookmarks and the clipboard list. The clipboard helpers map a focus context to
 * a row source and keep only selected rows of the matching kind that are still cached.
 */
#include "client/shell/ufrmARCHIVECommands.h"

#include "client/common/ShellExt.h"
#include "client/common/uDeletionQuestion.h"
#include "data/uArchParameters.h"
#include "data/uTranslate.h"

#include <QSet>

#include <algorithm>

namespace {

// DeletionTargetFor never offers a folder whose id is below this.
constexpr int kFirstDeletableFolder = 200;
// A folder is copied to the clipboard only when the current folder's parent id is at or above
// this.
constexpr int kFirstCopyableParent = 200;
// Deletion accepts this life state for both folders and documents. Folders also accept
// kStoredOrdinaryFolder, and documents kStoredOrdinaryDocument.
constexpr int kOrdinaryState = 1503;
constexpr int kStoredOrdinaryFolder = 1521;
constexpr int kStoredOrdinaryDocument = 1522;
// OwnedBy tests the owner-kind fields (ATRMASTESSNS, STMASTESSNS, TMMASTESSNS) against these
// values. With 1 the owner id is read as a folder id; with 2, as a document id.
constexpr int kFolderOwner = 1;
constexpr int kDocumentOwner = 2;

// The ids of the folder and of every cached folder below it; a loop in the parent links
// cannot make the walk run for ever, as each folder is taken once.
QSet<int> CachedSubtree(const TFolderList& folders, int folderId)
{
    QSet<int> subtree{folderId};
    // Full passes repeat until one adds nothing, because the cache need not list parents before
    // children. From folder 5, with 9 (parent 7) listed before 7 (parent 5), the first pass adds
    // only 7, the second adds 9 and the third stops the loop.
    bool grew = true;
    while (grew) {
        grew = false;
        for (const auto& folder : folders) {
            if (folder && !subtree.contains(folder->FOLDID) &&
                subtree.contains(folder->FOLDMASTERID)) {
                subtree.insert(folder->FOLDID);
                grew = true;
            }
        }
    }
    return subtree;
}

// An id counts only under its matching owner kind, so a folder and a document that share an id are
// kept apart.
bool OwnedBy(int ownerId, int ownerKind, const QSet<int>& folders, const QSet<int>& documents)
{
    return (ownerKind == kFolderOwner && folders.contains(ownerId)) ||
           (ownerKind == kDocumentOwner && documents.contains(ownerId));
}

// Removes the records of the folders and documents and everything cached that hangs on them.
// Each list is walked once: the caches are large, and reading their records is what costs.
void DropObjects(TfrmArchParameters& cache, const QSet<int>& folders, const QSet<int>& documents)
{
    QSet<int> attributes;
    cache.AttributeCache.EraseIf([&](const auto& a) {
        // Null entries are never erased here. The ids of erased attributes are kept so attribute
        // references in the bookmarks and clipboard can be pruned.
        const bool owned = a && OwnedBy(a->ATRMASTERID, a->ATRMASTESSNS, folders, documents);
        if (owned)
            attributes.insert(a->ATRID);
        return owned;
    });
    QSet<int> stamps;
    cache.StampCache.EraseIf([&](const auto& s) {
        const bool owned = s && OwnedBy(s->STMASTERID, s->STMASTESSNS, folders, documents);
        // The set gathers each erased stamp's STATTRID. gone() tests stamp-kind references against
        // these values.
        if (owned)
            stamps.insert(s->STATTRID);
        return owned;
    });
    QSet<int> owners;
    // Owner groups hang only on folders. A document deletion, with an empty folder set, skips the
    // owner, ownership and folder passes.
    if (!folders.isEmpty()) {
        cache.OwnerCache.EraseIf([&](const auto& o) {
            const bool owned = o && folders.contains(o->WRMASTER);
            if (owned)
                owners.insert(o->WRID);
            return owned;
        });
        // This pass must follow the owner pass, because it matches WSWRID against the owner ids
        // that pass collected.
        cache.OwnershipCache.EraseIf(
            [&](const auto& m) { return m && owners.contains(m->WSWRID); });
        cache.FolderCache.EraseIf([&](const auto& f) { return f && folders.contains(f->FOLDID); });
    }
    cache.DocumentCache.EraseIf([&](const auto& d) { return d && documents.contains(d->DOCID); });
    cache.TeamCache.EraseIf([&](const auto& t) {
        return t && OwnedBy(t->TMMASTERID, t->TMMASTESSNS, folders, documents);
    });

    const auto gone = [&](const RecordRef& record) {
        switch (record.Kind) {
        case RecordKind::Folder:
            return folders.contains(record.Id);
        case RecordKind::Document:
            return documents.contains(record.Id);
        case RecordKind::Attribute:
            return attributes.contains(record.Id);
        case RecordKind::Stamp:
            return stamps.contains(record.Id);
        default:
            return false;
        }
    };
    // Bookmarks are matched by their Record. Clipboard entries are RecordRefs themselves, so gone
    // applies to them directly.
    std::erase_if(cache.Bookmarks, [&](const DisplayItem& item) { return gone(item.Record); });
    std::erase_if(cache.ClipboardList, gone);
}

// Maps row-based clipboard sources to the record kind their rows must have. Folder and None give
// None; ClipboardEntries handles the folder case before calling this.
RecordKind RowKindOf(ClipboardSource source)
{
    switch (source) {
    case ClipboardSource::Documents:
        return RecordKind::Document;
    case ClipboardSource::Attributes:
        return RecordKind::Attribute;
    case ClipboardSource::Signatures:
        return RecordKind::Stamp;
    default:
        return RecordKind::None;
    }
}

// Folder references are never reported as cached here; ClipboardEntries checks folders separately.
bool IsCached(const TfrmArchParameters& cache, const RecordRef& record)
{
    switch (record.Kind) {
    case RecordKind::Document:
        return cache.DocumentCache.ContainsId(record.Id);
    case RecordKind::Attribute:
        return cache.AttributeCache.ContainsId(record.Id);
    case RecordKind::Stamp:
        return cache.StampCache.ContainsId(record.Id);
    default:
        return false;
    }
}

} // namespace

// A folder with id 250 in state 1521 gives {1, 250, code}, while id 150 in state 1503 gives
// nothing. A document needs a non-negative DOCID. Any refusal returns the default target, whose
// Kind is 0.
DeletionTarget DeletionTargetFor(int focusContext, const TFOLDER& currentFolder,
                                 const TDOCUMENT& currentDocument)
{
    if (focusContext == TfrmArchParameters::FocusFolderTree) {
        const int state = currentFolder.FOLDLIFESTTUS;
        if (currentFolder.FOLDID >= kFirstDeletableFolder &&
            (state == kOrdinaryState || state == kStoredOrdinaryFolder))
            return {1, currentFolder.FOLDID, currentFolder.FOLDCODE.str()};
    } else if (focusContext == TfrmArchParameters::FocusDocumentList) {
        const int state = currentDocument.DOCLIFESTUS;
        if (currentDocument.DOCID >= 0 &&
            (state == kOrdinaryState || state == kStoredOrdinaryDocument))
            return {2, currentDocument.DOCID, currentDocument.DOCCODELOCAL.str()};
    }
    return {};
}

QString DeletionQuestion(const DeletionTarget& target)
{
    // Forwards to the overload that takes the kind and code.
    return DeletionQuestion(target.Kind, target.Code);
}

// The subtree covers only cached folders. Documents are gathered by DOCFOLDID over every folder in
// it, so documents of cached subfolders are dropped as well.
void DropDeletedFolder(TfrmArchParameters& cache, int folderId)
{
    const QSet<int> folders = CachedSubtree(cache.FolderCache, folderId);
    QSet<int> documents;
    for (const auto& document : cache.DocumentCache) {
        if (document && folders.contains(document->DOCFOLDID))
            documents.insert(document->DOCID);
    }
    DropObjects(cache, folders, documents);
}

void DropDeletedDocument(TfrmArchParameters& cache, int documentId)
{
    // The empty folder set makes DropObjects skip the owner and folder passes.
    DropObjects(cache, {}, {documentId});
}

// State 1500 opens with "Databank", 1501 with "Library", 1502 with "Domain" and any other state
// with "Folder". Each text fragment is translated separately, while the code and the byte count
// are inserted untranslated.
QString StorageUseMessage(const TFOLDER& folder, qint64 bytes)
{
    QString opening;
    switch (folder.FOLDLIFESTTUS) {
    case 1500:
        opening = QStringLiteral("Databank \"");
        break;
    case 1501:
        opening = QStringLiteral("Library \"");
        break;
    case 1502:
        opening = QStringLiteral("Domain \"");
        break;
    default:
        opening = QStringLiteral("Folder \"");
        break;
    }
    return Translate(opening) + folder.FOLDCODE.str() + Translate(QStringLiteral("\" consumes ")) +
           QString::number(bytes) + QStringLiteral("\r\n") +
           Translate(QStringLiteral(" bytes in Database"));
}

// Attribute and signature focus are decided by the page shown, with the attribute page tested
// first. Focus 7 with the attribute page shown therefore yields Attributes, and with neither page
// shown it yields None.
ClipboardSource ClipboardSourceFor(int focusContext, bool attributePageShown,
                                   bool signaturePageShown)
{
    switch (focusContext) {
    case TfrmArchParameters::FocusFolderTree:
        return ClipboardSource::Folder;
    case TfrmArchParameters::FocusDocumentList:
        return ClipboardSource::Documents;
    case TfrmArchParameters::FocusAttributeList:
    case TfrmArchParameters::FocusSignatureList:
        if (attributePageShown)
            return ClipboardSource::Attributes;
        if (signaturePageShown)
            return ClipboardSource::Signatures;
        return ClipboardSource::None;
    default:
        return ClipboardSource::None;
    }
}

std::vector<RecordRef> ClipboardEntries(const TfrmArchParameters& cache, ClipboardSource source,
                                        const std::vector<RecordRef>& selectedRows)
{
    std::vector<RecordRef> entries;
    // The folder source ignores selectedRows entirely.
    if (source == ClipboardSource::Folder) {
        const TFOLDER* folder = cache.FolderCache.FindById(cache.CurrentFolder.FOLDID);
        // The parent test reads CurrentFolder's FOLDMASTERID, not the cached record's.
        if (folder && cache.CurrentFolder.FOLDMASTERID >= kFirstCopyableParent)
            entries.push_back({RecordKind::Folder, folder->FOLDID});
        return entries;
    }
    const RecordKind kind = RowKindOf(source);
    if (kind == RecordKind::None)
        return entries;
    // copy_if keeps the selection order. Rows of another kind, or whose record has left the cache,
    // are silently dropped.
    std::copy_if(selectedRows.begin(), selectedRows.end(), std::back_inserter(entries),
                 [&](const RecordRef& row) { return row.Kind == kind && IsCached(cache, row); });
    return entries;
}

// Folders (1) go only into context 4. Documents (2) also fit 5, attributes (3) fit 4, 5 or 6, and
// signatures (4) fit 4, 5 or 7. Attributes with focus 7 are refused, and an empty clipboard (-1)
// or any other kind never fits.
bool PasteDestinationFits(int clipboardKind, int focusContext)
{
    switch (clipboardKind) {
    case 1:
        return focusContext == 4;
    case 2:
        return focusContext == 4 || focusContext == 5;
    case 3:
        return focusContext == 4 || focusContext == 5 || focusContext == 6;
    case 4:
        return focusContext == 4 || focusContext == 5 || focusContext == 7;
    default:
        return false;
    }
}

// The view prefixes are tested before the edit prefixes, and the match is on the start of the name
// only.
int ShowTypeMenuMode(const QString& itemName)
{
    if (itemName.startsWith(QLatin1String("mniViw")) ||
        itemName.startsWith(QLatin1String("mnpViw")))
        return 1;
    if (itemName.startsWith(QLatin1String("mniEdt")) ||
        itemName.startsWith(QLatin1String("mnpEdt")))
        return 2;
    return 0;
}
