#include "data/uSubtreeRead.h"

#include "data/uColumnPositions.h"
#include "data/uDmFiles.h"
#include "data/uRecordLists.h"
#include "platform/core/parallelruns.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <functional>
#include <span>
#include <vector>

using vardomel::Table;

namespace {

// A column of a table that rows are found by: through the column's index, no rows at all
// when the table lacks the column.
struct KeyColumn
{
    KeyColumn(const Table& table, const char* column)
        : table(table), field(ColumnPosition(table, column))
    {
    }
    Table::SlotRange SlotsWith(int value) const
    {
        return field < 0 ? Table::SlotRange{} : table.Matches(field, value);
    }
    void Prefetch(int value) const
    {
        if (field >= 0)
            table.PrefetchMatches(field, value);
    }
    // The column's value in the row at slot; 0 when the table lacks the column.
    int ValueAt(int slot) const { return field < 0 ? 0 : table.AsInteger(slot, field); }
    bool Holds(int slot, int value) const
    {
        return field >= 0 && table.AsInteger(slot, field) == value;
    }

    const Table& table;
    int field;
};

// Ids of the folders from first on that hang below parentId, in FOLDLOCORDER order.
std::vector<int> ChildIdsInOrder(const TFolderList& folders, std::size_t first, int parentId)
{
    std::vector<const TFOLDER*> children;
    for (std::size_t i = first; i < folders.size(); ++i) {
        const TFOLDER* folder = folders[i].get();
        if (folder && folder->FOLDMASTERID == parentId && folder->FOLDID != parentId)
            children.push_back(folder);
    }
    std::stable_sort(children.begin(), children.end(), [](const TFOLDER* a, const TFOLDER* b) {
        return a->FOLDLOCORDER < b->FOLDLOCORDER;
    });
    std::vector<int> ids;
    ids.reserve(children.size());
    for (const TFOLDER* child : children)
        ids.push_back(child->FOLDID);
    return ids;
}

// Moves a read's records into a session list: a record the list holds already takes the
// read's values, the others are appended in their order.
template <typename List> void MergeRead(List&& read, List& target)
{
    target.MergeRecords(read.TakeRecords(),
                        [](auto& listed, auto& record) { listed = std::move(record); });
}

} // namespace

int SubtreeRead::ReadAttached(const std::vector<const TFOLDER*>& folders, FolderLists lists,
                              Into into)
{
    try {
        return ReadAttachedRows(folders, lists, into);
    } catch (const std::exception&) {
        return TDbpack::kOtherDbError; // no thread could be started, or no memory left
    }
}

namespace {

// Merges the reads' lists into the targets, each list's records in the reads' order. Each
// list merges into a target of its own, so the long lists of a large read merge side by side
// on every core, the short ones after them on this thread.
void MergeReads(std::span<SubtreeLists> reads, FolderLists target)
{
    const auto records = [&](auto member) {
        std::size_t count = 0;
        for (const SubtreeLists& read : reads)
            count += (read.*member).size();
        return count;
    };
    const auto merge = [&](auto member, auto& list) {
        // Reserved once for all the reads, the hash is not grown again at each of them.
        if (reads.size() > 1)
            list.ReserveIndexed(list.size() + records(member));
        for (SubtreeLists& read : reads)
            MergeRead(std::move(read.*member), list);
    };
    std::vector<std::function<void()>> apart;
    std::vector<std::function<void()>> after;
    const auto add = [&](std::size_t count, std::function<void()> merge) {
        (count >= SubtreeLists::kMergedApartFrom ? apart : after).push_back(std::move(merge));
    };
    // The attributes, usually the longest list by far, first, so that they are taken at once.
    add(records(&SubtreeLists::Attributes),
        [&] { merge(&SubtreeLists::Attributes, target.Attributes); });
    add(records(&SubtreeLists::Documents),
        [&] { merge(&SubtreeLists::Documents, target.Documents); });
    add(records(&SubtreeLists::Stamps), [&] { merge(&SubtreeLists::Stamps, target.Stamps); });
    add(records(&SubtreeLists::Folders) + records(&SubtreeLists::Owners) +
            records(&SubtreeLists::Teams) + records(&SubtreeLists::Ownerships),
        [&] {
            merge(&SubtreeLists::Folders, target.Folders);
            merge(&SubtreeLists::Owners, target.Owners);
            merge(&SubtreeLists::Teams, target.Teams);
            merge(&SubtreeLists::Ownerships, target.Ownerships);
        });
    vardomel::ParallelRuns(apart.size(), 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            apart[i]();
    });
    for (const std::function<void()>& merge : after)
        merge();
}

} // namespace

void SubtreeLists::MergeInto(FolderLists target) &&
{
    MergeReads({this, 1}, target);
}

void SubtreeLists::AppendTo(FolderLists target) &&
{
    const auto append = [](auto& source, auto& list) {
        for (auto& record : source.TakeRecords())
            list.push_back(std::move(record));
    };
    append(Folders, target.Folders);
    append(Documents, target.Documents);
    append(Stamps, target.Stamps);
    append(Attributes, target.Attributes);
    append(Owners, target.Owners);
    append(Teams, target.Teams);
    append(Ownerships, target.Ownerships);
}

SubtreeRead::SubtreeRead(TDbpack& pack, const std::atomic<bool>* cancelled)
    : pack_(pack), cancelled_(cancelled)
{
}

int SubtreeRead::Read(int folderId, bool withFolder, FolderLists lists)
{
    const std::size_t firstFolder = lists.Folders.size();
    const int walked = ReadVisibleFolders(folderId, withFolder, lists.Folders);
    if (walked != 0)
        return walked;
    std::vector<const TFOLDER*> folders;
    for (std::size_t i = firstFolder; i < lists.Folders.size(); ++i)
        folders.push_back(lists.Folders[i].get());
    return ReadAttached(folders, lists);
}

int SubtreeRead::ReadVisibleFolders(int folderId, bool withFolder, TFolderList& list)
{
    try {
        const Table& folders = pack_.Files().TableOf(TdmFiles::FOLDERS_FILE);
        const int idField = ColumnPosition(folders, "FOLDID");
        const KeyColumn parentColumn(folders, "FOLDMASTERID");
        if (idField < 0)
            return TDbpack::kOtherDbError;
        if (withFolder) {
            const int slot = folders.FindFirst(idField, folderId);
            if (slot < 0)
                return TDbpack::kMissingRecord;
            AppendIfVisible(folders, slot, list);
        }
        // Depth first: each folder's children are read once, then walked in their order.
        QSet<int> visited;
        std::vector<int> pending{folderId};
        while (!pending.empty()) {
            if (Cancelled())
                return kCancelled;
            const int parent = pending.back();
            pending.pop_back();
            if (visited.contains(parent))
                continue; // a parent chain that loops back
            visited.insert(parent);
            if (folders.FindFirst(idField, parent) < 0)
                continue;
            const std::size_t firstChild = list.size();
            for (const int slot : parentColumn.SlotsWith(parent))
                AppendIfVisible(folders, slot, list);
            const std::vector<int> children = ChildIdsInOrder(list, firstChild, parent);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        return 0;
    } catch (const std::exception&) {
        return TDbpack::kOtherDbError;
    }
}

void SubtreeRead::AppendIfVisible(const Table& folders, int slot, TFolderList& list)
{
    auto folder = pack_.ReadFolderAt(folders, slot);
    if (folder->FOLDID <= 0)
        return;
    pack_.FillFolderRights(*folder);
    if (folder->RightsCode > TDbpack::kNoRights)
        list.push_back(std::move(folder));
}

struct SubtreeRead::AttachedTables
{
    explicit AttachedTables(TdmFiles& files)
        : attributes(files.TableOf(TdmFiles::ATTRIBUTES_FILE)),
          stamps(files.TableOf(TdmFiles::STAMPATTRS_FILE)),
          teams(files.TableOf(TdmFiles::TEAMS_FILE)), owners(files.TableOf(TdmFiles::OWNERS_FILE)),
          ownerships(files.TableOf(TdmFiles::OWNERSHIPS_FILE)),
          documents(files.TableOf(TdmFiles::DOCUMENTS_FILE)),
          bodies(files.TableOf(TdmFiles::TEXTDOCS_FILE)),
          thumbnails(files.TableOf(TdmFiles::TXTHUMBS_FILE)),
          attributeOwner(attributes, "ATRMASTERID"), attributeOwnerKind(attributes, "ATRMASTESSNS"),
          stampOwner(stamps, "STMASTERID"), stampOwnerKind(stamps, "STMASTESSNS"),
          teamOwner(teams, "TMMASTERID"), teamOwnerKind(teams, "TMMASTESSNS"),
          groupFolder(owners, "WRMASTER"), memberGroup(ownerships, "WSWRID"),
          documentFolder(documents, "DOCFOLDID"), documentId(documents, "DOCID"),
          bodyDocument(bodies, "TEXTDOCSID"), thumbnailDocument(thumbnails, "THMBID")
    {
    }

    const Table& attributes;
    const Table& stamps;
    const Table& teams;
    const Table& owners;
    const Table& ownerships;
    const Table& documents;
    const Table& bodies;
    const Table& thumbnails;
    KeyColumn attributeOwner, attributeOwnerKind;
    KeyColumn stampOwner, stampOwnerKind;
    KeyColumn teamOwner, teamOwnerKind;
    KeyColumn groupFolder, memberGroup;
    KeyColumn documentFolder, documentId;
    KeyColumn bodyDocument, thumbnailDocument;
};

// The folders are read in runs of a few, each run by whichever thread is free, into
// lists of its own (with its own rights cache and body folder handle); the runs are then put
// into the lists in their order, so the lists come out as one thread would have filled them.
int SubtreeRead::ReadAttachedRows(const std::vector<const TFOLDER*>& folders, FolderLists lists,
                                  Into into)
{
    const AttachedTables tables(pack_.Files());
    // A few folders are read on this thread alone: threads started for them would cost more
    // than they save.
    const std::size_t perRun =
        folders.size() <= kFoldersReadTogetherUpTo ? kFoldersReadTogetherUpTo : kFoldersPerRun;
    std::vector<SubtreeLists> read((folders.size() + perRun - 1) / perRun);
    std::atomic<int> failure{0};
    vardomel::ParallelRuns(folders.size(), perRun, [&](std::size_t begin, std::size_t end) {
        if (Cancelled())
            return;
        try {
            TDbpack::DocumentRights rights(pack_);
            const TDbpack::BodyFolderOpen bodyFolder(pack_);
            for (std::size_t i = begin; i < end; ++i)
                ReadAttached(tables, *folders[i], rights, read[begin / perRun].Refs());
        } catch (const std::exception&) {
            failure = TDbpack::kOtherDbError;
        }
    });
    if (Cancelled())
        return kCancelled;
    if (failure != 0)
        return failure;
    if (into == Into::Merge) {
        MergeReads(read, lists);
        return 0;
    }
    for (SubtreeLists& run : read)
        std::move(run).AppendTo(lists);
    return 0;
}

void SubtreeRead::ReadAttached(const AttachedTables& tables, const TFOLDER& folder,
                               TDbpack::DocumentRights& rights, FolderLists lists)
{
    ReadHangingOn(tables, folder.FOLDID, TDbpack::kFolderObject, lists);
    ReadOwnerGroups(tables, folder.FOLDID, lists);
    ReadDocuments(tables, folder, rights, lists);
}

void SubtreeRead::ReadOwnerGroups(const AttachedTables& tables, int folderId, FolderLists lists)
{
    for (const int slot : tables.groupFolder.SlotsWith(folderId)) {
        auto group = pack_.ReadOwnerAt(tables.owners, slot);
        const int groupId = group->WRID;
        lists.Owners.push_back(std::move(group));
        for (const int member : tables.memberGroup.SlotsWith(groupId))
            lists.Ownerships.push_back(pack_.ReadOwnershipAt(tables.ownerships, member));
    }
}

namespace {

// Calls visit(i) for i from first to end, having called prefetch(i + ahead) before each:
// lookups asked for some items ahead are waited for together, not one at a time.
template <typename Prefetch, typename Visit>
void VisitPrefetchingAhead(std::size_t first, std::size_t end, Prefetch prefetch, Visit visit)
{
    constexpr std::size_t kAhead = 4;
    for (std::size_t i = first; i < std::min(first + kAhead, end); ++i)
        prefetch(i);
    for (std::size_t i = first; i < end; ++i) {
        if (i + kAhead < end)
            prefetch(i + kAhead);
        visit(i);
    }
}

} // namespace

void SubtreeRead::ReadDocuments(const AttachedTables& tables, const TFOLDER& folder,
                                TDbpack::DocumentRights& rights, FolderLists lists)
{
    std::vector<int> slots;
    for (const int slot : tables.documentFolder.SlotsWith(folder.FOLDID))
        slots.push_back(slot);
    // A folder of thousands of documents would keep one thread busy long after the others
    // have read their folders.
    if (slots.size() >= kDocumentsReadApartFrom)
        ReadDocumentRowsApart(tables, folder, slots, lists);
    else
        ReadDocumentRows(tables, folder, slots, rights, lists);
}

void SubtreeRead::ReadDocumentRowsApart(const AttachedTables& tables, const TFOLDER& folder,
                                        std::span<const int> slots, FolderLists lists)
{
    std::vector<SubtreeLists> read((slots.size() + kDocumentsPerRun - 1) / kDocumentsPerRun);
    vardomel::ParallelRuns(slots.size(), kDocumentsPerRun, [&](std::size_t begin, std::size_t end) {
        TDbpack::DocumentRights rights(pack_);
        const TDbpack::BodyFolderOpen bodyFolder(pack_);
        ReadDocumentRows(tables, folder, slots.subspan(begin, end - begin), rights,
                         read[begin / kDocumentsPerRun].Refs());
    });
    for (SubtreeLists& run : read)
        std::move(run).AppendTo(lists);
}

void SubtreeRead::ReadDocumentRows(const AttachedTables& tables, const TFOLDER& folder,
                                   std::span<const int> slots, TDbpack::DocumentRights& rights,
                                   FolderLists lists)
{
    // Each document's body and thumbnail rows, then the rows hanging on it, are found through
    // indexes.
    VisitPrefetchingAhead(
        0, slots.size(),
        [&](std::size_t i) {
            const int id = tables.documentId.ValueAt(slots[i]);
            tables.bodyDocument.Prefetch(id);
            tables.thumbnailDocument.Prefetch(id);
        },
        [&](std::size_t i) {
            auto document = pack_.ReadDocumentAt(tables.documents, slots[i]);
            rights.Fill(*document, folder);
            lists.Documents.push_back(std::move(document));
        });
    const std::size_t first = lists.Documents.size() - slots.size();
    VisitPrefetchingAhead(
        first, lists.Documents.size(),
        [&](std::size_t i) {
            const int id = lists.Documents[i]->DOCID;
            tables.attributeOwner.Prefetch(id);
            tables.stampOwner.Prefetch(id);
            tables.teamOwner.Prefetch(id);
        },
        [&](std::size_t i) {
            ReadHangingOn(tables, lists.Documents[i]->DOCID, TDbpack::kDocumentObject, lists);
        });
}

void SubtreeRead::ReadHangingOn(const AttachedTables& tables, int objectId, int kind,
                                FolderLists lists)
{
    for (const int slot : tables.attributeOwner.SlotsWith(objectId)) {
        if (!tables.attributeOwnerKind.Holds(slot, kind))
            continue;
        auto attribute = pack_.ReadAttributeAt(tables.attributes, slot);
        if (attribute->ATRID >= 0)
            lists.Attributes.push_back(std::move(attribute));
    }
    for (const int slot : tables.stampOwner.SlotsWith(objectId))
        if (tables.stampOwnerKind.Holds(slot, kind))
            lists.Stamps.push_back(pack_.ReadStampAt(tables.stamps, slot));
    for (const int slot : tables.teamOwner.SlotsWith(objectId))
        if (tables.teamOwnerKind.Holds(slot, kind))
            lists.Teams.push_back(pack_.ReadTeamAt(tables.teams, slot));
}
