// Relocation (cut and paste: a new parent folder or owner) and reordering (one place up or
// down among the cached siblings).

#include "data/uDBpack.h"

#include "data/uDmFiles.h"
#include "data/uRecordLists.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

using vardomel::Clock;
using vardomel::DataSetError;
using vardomel::Table;

namespace {

// Kind codes used by Relocate and RelocateAttributes: 1 and 2 select folders and documents, both
// as the moved kind and as targetKind; 3 and 4 select the attribute and stamp tables.
constexpr int kFolderKind = 1;
constexpr int kDocumentKind = 2;
constexpr int kAttributeKind = 3;
constexpr int kStampKind = 4;

// Resolves a column name to its field index through RequireField; the name is taken as Latin-1
// text.
int FieldOf(const Table& table, const char* column)
{
    return table.RequireField(QString::fromLatin1(column));
}

// The first row whose id column equals id; callers treat a negative result as no such row.
int SlotOf(const Table& table, const char* idColumn, int id)
{
    return table.FindFirst(FieldOf(table, idColumn), id);
}

// The order after the largest positive order among the slots that pass the filter.
template <typename Accept>
int NextOrder(const Table& table, const std::vector<int>& slots, int orderField, Accept accept)
{
    // Starting at zero means zero and negative orders never raise the result, and an empty or
    // fully filtered list gives 1. Example: orders 2, 5 and 3 give 6.
    int largest = 0;
    for (int slot : slots) {
        if (accept(slot))
            largest = std::max(largest, int(table.AsInteger(slot, orderField)));
    }
    // Stops before largest + 1 would overflow; both relocating methods turn this DataSetError into
    // kOtherDbError.
    if (largest == std::numeric_limits<int>::max())
        throw DataSetError("no order is left at the destination");
    return largest + 1;
}

// True when the folder is the target itself or one of the target's ancestors. A chain that
// does not reach its top within the step bound (a loop, or an impossibly deep tree) counts
// as one the folder may be in.
bool FolderIsTargetOrAbove(const Table& folders, int folderId, int targetId)
{
    const int idField = FieldOf(folders, "FOLDID");
    const int parentField = FieldOf(folders, "FOLDMASTERID");
    // Walks upward from the target. Moving folder 7 into folder 12, whose chain is 12, 9, 7,
    // returns true at the third step, and moving a folder into itself returns true at once.
    int current = targetId;
    for (int step = 0; step < TDbpack::kMaxChainSteps; ++step) {
        if (current == folderId)
            return true;
        const int slot = folders.FindFirst(idField, current);
        // A missing row, a non-positive parent or a folder that is its own parent ends the chain
        // without meeting the folder.
        if (slot < 0)
            return false;
        const int parent = folders.AsInteger(slot, parentField);
        if (parent <= 0 || parent == current)
            return false;
        current = parent;
    }
    return true;
}

// The column names of the two kinds of row that RelocateAttributes moves.
struct OwnedRowColumns
{
    // file picks the table from files_; tableCode is what SaveTable receives for that table.
    int file;
    int tableCode;
    const char* id;
    const char* master;
    const char* masterKind;
    const char* page;
    const char* order;
    const char* who;
    const char* when;
};

constexpr OwnedRowColumns kAttributeColumns{TdmFiles::ATTRIBUTES_FILE,
                                            TDbpack::ATTRIBUTES_CODE,
                                            "ATRID",
                                            "ATRMASTERID",
                                            "ATRMASTESSNS",
                                            "ATRGRPPAGE",
                                            "ATRPAGEORDR",
                                            "ATRWHOID",
                                            "ATRWHENID"};
constexpr OwnedRowColumns kStampColumns{TdmFiles::STAMPATTRS_FILE,
                                        TDbpack::STAMPATTRS_CODE,
                                        "STATTRID",
                                        "STMASTERID",
                                        "STMASTESSNS",
                                        "STGRPPAGE",
                                        "STPAGEORDR",
                                        "STSETBYID",
                                        "STSETWHEN"};

// Swaps the object's order with that of its neighbour above (direction < 0) or below among
// the renumbered siblings; false when it is first (up) or last (down), or not among them.
template <typename Record>
bool SwapWithNeighbour(const std::vector<Record*>& siblings, const Record* object,
                       int Record::*order, int direction)
{
    // Compares pointers, so object must be one of the same records held in siblings.
    const auto at = std::find(siblings.begin(), siblings.end(), object);
    if (at == siblings.end())
        return false;
    const auto position = at - siblings.begin();
    const auto neighbour = direction < 0 ? position - 1 : position + 1;
    // Example after Renumber gives 1, 2, 3: moving the second up swaps it with position 0, and
    // moving the third down returns false.
    if (neighbour < 0 || neighbour >= decltype(position)(siblings.size()))
        return false;
    // Only the order values change and the vector keeps its sequence, so orders 1, 2, 3 become 2,
    // 1, 3. WriteOrders later writes every sibling, including the renumbered ones.
    std::swap(siblings[size_t(position)]->*order, siblings[size_t(neighbour)]->*order);
    return true;
}

// Sorts the records by their order as the views key it ("%.5d", compared as text), keeping
// the list order among equals, and numbers them 1..n.
template <typename Record> void Renumber(std::vector<Record*>& records, int Record::*order)
{
    // Each key is made once, not at every comparison.
    std::vector<std::pair<QString, Record*>> keyed;
    keyed.reserve(records.size());
    for (Record* record : records)
        keyed.emplace_back(OrderKey(record->*order), record);
    // The stable sort keeps the incoming list order for equal keys, so duplicated orders are
    // broken by cache position. Example: orders 10, 3, 3 become 3, 3, 10 and then 1, 2, 3.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    int next = 1;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        // Overwrites the caller's vector, which leaves sorted by order with its records carrying
        // the new numbers.
        records[i] = keyed[i].second;
        records[i]->*order = next++;
    }
}

// Writes the order of each record into its existing row; rows that are gone are skipped.
template <typename Record>
void WriteOrders(Table& table, const char* idColumn, const char* orderColumn,
                 const std::vector<Record*>& records, int Record::*id, int Record::*order)
{
    const int idField = FieldOf(table, idColumn);
    const int orderField = FieldOf(table, orderColumn);
    for (const Record* record : records) {
        const int slot = table.FindFirst(idField, record->*id);
        if (slot >= 0)
            table.SetInteger(slot, orderField, record->*order);
    }
}

} // namespace

int TDbpack::Relocate(int who, int kind, int targetFolderId, int objectId)
{
    // Every exit, success or failure, returns through scope.Finish with its code.
    OperationScope scope(*this);
    try {
        Table& folders = files_.TableOf(TdmFiles::FOLDERS_FILE);
        // The target must be an existing folder for both kinds, and this is checked before the
        // object itself.
        if (SlotOf(folders, "FOLDID", targetFolderId) < 0)
            return scope.Finish(kMissingRecord);

        if (kind == kFolderKind) {
            const int slot = SlotOf(folders, "FOLDID", objectId);
            if (slot < 0)
                return scope.Finish(kMissingRecord);
            // Refuses to put a folder under itself or one of its own descendants, since that would
            // make the folder its own ancestor.
            if (FolderIsTargetOrAbove(folders, objectId, targetFolderId))
                return scope.Finish(kDestinationInSource);
            // Every current child of the target counts, including the moving folder if it already
            // sits there, so relocating a folder into its own parent puts it last.
            const std::vector<int> children =
                folders.Find(FieldOf(folders, "FOLDMASTERID"), targetFolderId);
            const int order = NextOrder(folders, children, FieldOf(folders, "FOLDLOCORDER"),
                                        [](int) { return true; });
            // Parent, order, who and when are all set on the moved row before the one SaveTable
            // call for folders.
            folders.SetInteger(slot, FieldOf(folders, "FOLDMASTERID"), targetFolderId);
            folders.SetInteger(slot, FieldOf(folders, "FOLDLOCORDER"), order);
            folders.SetInteger(slot, FieldOf(folders, "FOLDTWHOID"), who);
            folders.SetDateTime(slot, FieldOf(folders, "FOLDWHENID"), Clock::Now());
            SaveTable(FOLDERS_CODE);
            return scope.Finish(0);
        }

        if (kind == kDocumentKind) {
            Table& documents = files_.TableOf(TdmFiles::DOCUMENTS_FILE);
            const int slot = SlotOf(documents, "DOCID", objectId);
            if (slot < 0)
                return scope.Finish(kMissingRecord);
            // System folders, with ids up to kLastSystemFolder, take no documents. This check
            // follows the document lookup, so a missing document reports kMissingRecord first.
            if (targetFolderId <= kLastSystemFolder)
                return scope.Finish(kNoDocumentsHere);
            const int state = FieldOf(documents, "DOCLIFESTUS");
            const std::vector<int> present =
                documents.Find(FieldOf(documents, "DOCFOLDID"), targetFolderId);
            // Old versions in the folder do not count, so an order held by an old version does not
            // push the moved document further down.
            const int order =
                NextOrder(documents, present, FieldOf(documents, "DOCLOCORDER"), [&](int row) {
                    return documents.AsInteger(row, state) != kOldVersionState;
                });
            documents.SetInteger(slot, FieldOf(documents, "DOCFOLDID"), targetFolderId);
            documents.SetInteger(slot, FieldOf(documents, "DOCLOCORDER"), order);
            documents.SetInteger(slot, FieldOf(documents, "DOCWHOID"), who);
            documents.SetDateTime(slot, FieldOf(documents, "DOCWHENID"), Clock::Now());
            SaveTable(DOCUMENTS_CODE);
            return scope.Finish(0);
        }
        return scope.Finish(kMissingRecord);
    } catch (const DataSetError&) {
        return scope.Finish(kOtherDbError);
    } catch (const std::exception&) {
        return scope.Finish(kOtherDbError);
    }
}

int TDbpack::RelocateAttributes(int who, int kind, int targetId, int targetKind, int rowId)
{
    OperationScope scope(*this);
    try {
        // An owner kind other than folder or document leaves ownerExists false, so the call ends
        // with kMissingRecord.
        bool ownerExists = false;
        if (targetKind == kFolderKind)
            ownerExists = SlotOf(files_.TableOf(TdmFiles::FOLDERS_FILE), "FOLDID", targetId) >= 0;
        else if (targetKind == kDocumentKind)
            ownerExists = SlotOf(files_.TableOf(TdmFiles::DOCUMENTS_FILE), "DOCID", targetId) >= 0;
        if (!ownerExists)
            return scope.Finish(kMissingRecord);

        const OwnedRowColumns* columns = kind == kAttributeKind ? &kAttributeColumns
                                         : kind == kStampKind   ? &kStampColumns
                                                                : nullptr;
        if (columns == nullptr)
            return scope.Finish(kMissingRecord);
        Table& rows = files_.TableOf(columns->file);
        const int slot = SlotOf(rows, columns->id, rowId);
        if (slot < 0)
            return scope.Finish(kMissingRecord);

        const int pageField = FieldOf(rows, columns->page);
        const int masterKindField = FieldOf(rows, columns->masterKind);
        // The row keeps its own page, and the new order is counted only among the target's rows on
        // that page.
        const int page = rows.AsInteger(slot, pageField);
        const std::vector<int> owned = rows.Find(FieldOf(rows, columns->master), targetId);
        // The master column holds folder and document ids alike, so rows are also filtered by
        // master kind. Example: orders 4 and 9 on the same page of document 30 give 10, even if
        // folder 30 owns a row with order 20.
        const int order = NextOrder(rows, owned, FieldOf(rows, columns->order), [&](int row) {
            return rows.AsInteger(row, masterKindField) == targetKind &&
                   rows.AsInteger(row, pageField) == page;
        });
        rows.SetInteger(slot, FieldOf(rows, columns->master), targetId);
        // Writing the kind as well lets a row move between a folder owner and a document owner.
        rows.SetInteger(slot, masterKindField, targetKind);
        rows.SetInteger(slot, FieldOf(rows, columns->order), order);
        rows.SetInteger(slot, FieldOf(rows, columns->who), who);
        rows.SetDateTime(slot, FieldOf(rows, columns->when), Clock::Now());
        SaveTable(columns->tableCode);
        return scope.Finish(0);
    } catch (const DataSetError&) {
        return scope.Finish(kOtherDbError);
    } catch (const std::exception&) {
        return scope.Finish(kOtherDbError);
    }
}

// Moves one cached folder one place among the cached children of its parent, then writes the
// orders of all those children.
int TDbpack::MoveFolder(int /*unused*/, int folderId, int direction, TFolderList& folders)
{
    if (direction == 0)
        return 0;
    TFOLDER* folder = folders.FindById(folderId);
    // The parent must be cached too. These early returns come before OperationScope, so they skip
    // Finish.
    if (folder == nullptr || !folders.ContainsId(folder->FOLDMASTERID))
        return kNotCached;

    std::vector<TFOLDER*> siblings;
    // Null entries are skipped. Only cached siblings are ordered, so table rows outside the cache
    // keep their orders.
    for (const auto& cached : folders) {
        if (cached && cached->FOLDMASTERID == folder->FOLDMASTERID)
            siblings.push_back(cached.get());
    }
    // Renumbering before the swap closes gaps and ties. When the swap fails (first moved up, last
    // moved down), the call returns 0 and the renumbered orders stay only in the cache.
    Renumber(siblings, &TFOLDER::FOLDLOCORDER);
    if (!SwapWithNeighbour(siblings, folder, &TFOLDER::FOLDLOCORDER, direction))
        return 0;

    OperationScope scope(*this);
    try {
        WriteOrders(files_.TableOf(TdmFiles::FOLDERS_FILE), "FOLDID", "FOLDLOCORDER", siblings,
                    &TFOLDER::FOLDID, &TFOLDER::FOLDLOCORDER);
        SaveTable(FOLDERS_CODE);
        return scope.Finish(0);
    } catch (const std::exception&) {
        return scope.Finish(kOtherDbError);
    }
}

// Works like the folder overload, for documents in one folder; the folder list only checks that
// the document's folder is cached.
int TDbpack::MoveDocument(int /*unused*/, int documentId, int direction, const TFolderList& folders,
                          TDocumentList& documents)
{
    if (direction == 0)
        return 0;
    TDOCUMENT* document = documents.FindById(documentId);
    if (document == nullptr || !folders.ContainsId(document->DOCFOLDID))
        return kNotCached;

    std::vector<TDOCUMENT*> siblings;
    for (const auto& cached : documents) {
        // Old versions are left out, as Relocate leaves them out, so they are neither renumbered
        // nor in the way of a swap.
        if (cached && cached->DOCFOLDID == document->DOCFOLDID &&
            cached->DOCLIFESTUS != kOldVersionState)
            siblings.push_back(cached.get());
    }
    Renumber(siblings, &TDOCUMENT::DOCLOCORDER);
    if (!SwapWithNeighbour(siblings, document, &TDOCUMENT::DOCLOCORDER, direction))
        return 0;

    OperationScope scope(*this);
    try {
        WriteOrders(files_.TableOf(TdmFiles::DOCUMENTS_FILE), "DOCID", "DOCLOCORDER", siblings,
                    &TDOCUMENT::DOCID, &TDOCUMENT::DOCLOCORDER);
        SaveTable(DOCUMENTS_CODE);
        return scope.Finish(0);
    } catch (const std::exception&) {
        return scope.Finish(kOtherDbError);
    }
}

// Uses the session's cached lists. With no cached folders, a real move reports kNotCached while
// direction 0 still reports 0; the document form below does the same and needs both lists.
int TDbpack::MoveFolder(int unused, int folderId, int direction)
{
    if (SessionFolders == nullptr)
        return direction == 0 ? 0 : kNotCached;
    return MoveFolder(unused, folderId, direction, *SessionFolders);
}

int TDbpack::MoveDocument(int unused, int documentId, int direction)
{
    if (SessionFolders == nullptr || SessionDocuments == nullptr)
        return direction == 0 ? 0 : kNotCached;
    return MoveDocument(unused, documentId, direction, *SessionFolders, *SessionDocuments);
}
