#include "data/uDBpack.h"

#include "data/uDmFiles.h"
#include "data/uSubtreeRead.h"
#include "platform/core/parallelruns.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <tuple>
#include <utility>
#include <vector>

using vardomel::ClientDataSet;
using vardomel::Table;

namespace {

constexpr int kFirstOrdinaryFolder = 100;
constexpr int kFirstLibrary = 11;

// Remembers the sizes of the lists a reader appends to, so that a reader that fails half way
// can take back what it appended.
template <typename... Lists> class AppendGuard
{
public:
    explicit AppendGuard(Lists&... lists) : lists_(lists...), sizes_(lists.size()...) {}
    void Rollback() { RollbackAll(std::index_sequence_for<Lists...>{}); }

private:
    template <std::size_t... I> void RollbackAll(std::index_sequence<I...>)
    {
        (Truncate(std::get<I>(lists_), std::get<I>(sizes_)), ...);
    }
    template <typename List> static void Truncate(List& list, std::size_t size)
    {
        list.erase(list.begin() + std::ptrdiff_t(size), list.end());
    }

    std::tuple<Lists&...> lists_;
    std::tuple<decltype(sizeof(Lists))...> sizes_;
};

// Restores the rights mode of a pack when a reader that needs rights ends.
class RightsForced
{
public:
    RightsForced(int& depth) : depth_(depth), saved_(depth) { depth_ = 0; }
    ~RightsForced() { depth_ = saved_; }
    RightsForced(const RightsForced&) = delete;
    RightsForced& operator=(const RightsForced&) = delete;

private:
    int& depth_;
    int saved_;
};

// The smallest positive FOLDID, or 0 when no folder has one. Rows with FOLDID 0 or below are
// not folders that can be shown, so they never stand in for a missing folder.
int SmallestFolderId(const Table& table)
{
    const int idField = table.FieldIndex(u"FOLDID");
    int smallest = 0;
    for (int slot = table.NextLiveSlot(0); idField >= 0 && slot < table.SlotCount();
         slot = table.NextLiveSlot(slot + 1)) {
        const int id = table.AsInteger(slot, idField);
        if (id > 0 && (smallest == 0 || id < smallest))
            smallest = id;
    }
    return smallest;
}

bool IsVisible(const TFOLDER& folder)
{
    return folder.FOLDID > 0 && folder.RightsCode > TDbpack::kNoRights;
}

} // namespace

// ---- the visible folders of a neighbourhood ----

int TDbpack::FolderLibraryId(int startFolder, int& libraryId)
{
    if (startFolder < kFirstOrdinaryFolder) {
        libraryId = startFolder > 10 ? startFolder : kFirstLibrary;
        return 0;
    }
    const Table& table = files_.TableOf(TdmFiles::FOLDERS_FILE);
    const int idField = table.FieldIndex(u"FOLDID");
    const int parentField = table.FieldIndex(u"FOLDMASTERID");
    int folder = startFolder;
    for (int step = 1; step <= kMaxChainSteps && idField >= 0 && parentField >= 0; ++step) {
        const int slot = table.FindFirst(idField, folder);
        if (slot < 0)
            break;
        const int parent = table.AsInteger(slot, parentField);
        if (table.FindFirst(idField, parent) < 0)
            break;
        if (parent < kFirstOrdinaryFolder) {
            libraryId = parent > 10 ? parent : SmallestFolderId(table);
            return 0;
        }
        folder = parent;
    }
    libraryId = -1;
    return kArchiveIntegrity;
}

void TDbpack::AppendVisibleFolders(ClientDataSet& dataSet, TFolderList& list)
{
    std::vector<int> slots;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        slots.push_back(dataSet.CurrentSlot());
    // A drawer holds up to thousands of folders, each with its rights to work out: the rows
    // only read the tables, so a long run of them is read on every core.
    constexpr std::size_t kFoldersPerRun = 128;
    const Table& table = *dataSet.GetTable();
    std::vector<std::unique_ptr<TFOLDER>> read(slots.size());
    vardomel::ParallelRuns(slots.size(), kFoldersPerRun, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            read[i] = ReadFolderAt(table, slots[i]);
            FillFolderRights(*read[i]);
        }
    });
    for (auto& folder : read) {
        if (IsVisible(*folder))
            list.push_back(std::move(folder));
    }
}

int TDbpack::GetFolderWithChildren(TFolderList& list, int folderId, int& libraryId)
{
    AppendGuard guard(list);
    try {
        RightsForced rights(rightsSkipDepth_); // visibility is the rights code
        ClientDataSet& current = files_.DataSet(QStringLiteral("FOLDERS1"));
        ClientDataSet& children = files_.DataSet(QStringLiteral("FOLDERS2"));
        if (current.RecordCount() == 0)
            return kArchiveEmpty;
        int start = folderId;
        if (!current.Locate(QStringLiteral("FOLDID"), folderId))
            start = SmallestFolderId(files_.TableOf(TdmFiles::FOLDERS_FILE));
        if (const int result = FolderLibraryId(start, libraryId); result < 0)
            return result;
        if (!current.Locate(QStringLiteral("FOLDID"), start))
            return 0; // no positive folder id at all: nothing to show
        const int parent = current.AsInteger(QStringLiteral("FOLDMASTERID"));
        // A row with FOLDID 0 or below is no folder: a top folder has no parent to list.
        if (parent > 0 && parent != start && current.Locate(QStringLiteral("FOLDID"), parent)) {
            if (auto folder = ReadFolderRow(current); IsVisible(*folder))
                list.push_back(std::move(folder));
            AppendVisibleFolders(children, list); // the start folder and its siblings
            current.Locate(QStringLiteral("FOLDID"), start);
        }
        AppendVisibleFolders(children, list);
        return 0;
    } catch (const std::exception&) {
        guard.Rollback();
        libraryId = -1;
        return kOtherDbError;
    }
}

// ---- a folder's neighbourhood with everything attached ----

int TDbpack::GetFolderTree(TFolderList& folders, TDocumentList& documents, TStampList& stamps,
                           TAttributeList& attributes, TOwnerList& owners, TTeamList& teams,
                           TOwnershipList& ownerships, int folderId, int& libraryId)
{
    return GetFolderTree(folders,
                         {folders, documents, stamps, attributes, owners, teams, ownerships}, false,
                         folderId, libraryId);
}

int TDbpack::GetFolderTreeMerged(TFolderList& folders, FolderLists attached, int folderId,
                                 int& libraryId)
{
    return GetFolderTree(folders, attached, true, folderId, libraryId);
}

int TDbpack::GetFolderTree(TFolderList& folders, FolderLists attached, bool merged, int folderId,
                           int& libraryId)
{
    const std::size_t firstNewFolder = folders.size();
    const int status = GetFolderWithChildren(folders, folderId, libraryId);
    if (status < 0)
        return status;
    RightsForced rights(rightsSkipDepth_);
    // Only the folders this call listed: every one of them is visible. What hangs on them is
    // read through the tables' indexes and put into the lists only when all of it was read.
    std::vector<const TFOLDER*> listed;
    for (std::size_t i = firstNewFolder; i < folders.size(); ++i)
        listed.push_back(folders[i].get());
    const SubtreeRead::Into into = merged ? SubtreeRead::Into::Merge : SubtreeRead::Into::Append;
    if (SubtreeRead(*this).ReadAttached(listed, attached, into) == 0)
        return status;
    folders.erase(folders.begin() + std::ptrdiff_t(firstNewFolder), folders.end());
    libraryId = -1;
    return kOtherDbError;
}

// ---- single rows ----

int TDbpack::GetDocument(TDocumentList& list, int documentId)
{
    try {
        ClientDataSet& table = files_.DataSet(QStringLiteral("DOCUMENTS"));
        if (!table.Locate(QStringLiteral("DOCID"), documentId))
            return 0;
        list.push_back(ReadDocumentRow(table));
        return 1;
    } catch (const std::exception&) {
        return kOtherDbError;
    }
}

int TDbpack::GetFolder(TFolderList& list, int folderId)
{
    try {
        ClientDataSet& table = files_.DataSet(QStringLiteral("FOLDERS"));
        if (!table.Locate(QStringLiteral("FOLDID"), folderId))
            return 0;
        list.push_back(ReadFolderRow(table));
        return 1;
    } catch (const std::exception&) {
        return kOtherDbError;
    }
}

// ---- session lists ----

namespace {

// Appends a record for every live row of the table, in table order, whose integer column
// passes keep, reading only the rows kept. The rows are walked by slot, not through a data
// set: a cursor's bookkeeping for each of hundreds of thousands of rows would cost more than
// the rows that are kept.
template <typename List, typename Read, typename Keep>
int ReadRowsWhere(const Table& table, const QString& column, List& list, Read read, Keep keep)
{
    const int field = table.RequireField(column);
    for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
         slot = table.NextLiveSlot(slot + 1)) {
        if (keep(table.AsInteger(slot, field)))
            list.push_back(read(table, slot));
    }
    return 0;
}

constexpr int kTemplateFolderKind = 3;
constexpr int kTemplateDocumentKind = 4;
constexpr int kFirstSystemFolder = 100;
constexpr int kLastSystemFolder = 199;

bool InSystemFolder(int folderId)
{
    return folderId >= kFirstSystemFolder && folderId <= kLastSystemFolder;
}

// The ATTRIBUTES slots, in table order, of the document attributes whose document lies in a
// system folder. The few documents there are found first; their attributes come through the
// index on the attributes' owner, not by reading every attribute.
std::vector<int> SystemDocumentAttributeSlots(TdmFiles& files)
{
    const Table& documents = files.TableOf(TdmFiles::DOCUMENTS_FILE);
    const Table& attributes = files.TableOf(TdmFiles::ATTRIBUTES_FILE);
    const int idField = documents.FieldIndex(u"DOCID");
    const int folderField = documents.FieldIndex(u"DOCFOLDID");
    const int ownerField = attributes.FieldIndex(u"ATRMASTERID");
    const int ownerKindField = attributes.FieldIndex(u"ATRMASTESSNS");
    if (idField < 0 || folderField < 0 || ownerField < 0 || ownerKindField < 0)
        return {};
    QSet<int> systemDocuments;
    for (int slot = documents.NextLiveSlot(0); slot < documents.SlotCount();
         slot = documents.NextLiveSlot(slot + 1)) {
        if (!documents.IsNull(slot, folderField) &&
            InSystemFolder(documents.AsInteger(slot, folderField)))
            systemDocuments.insert(documents.AsInteger(slot, idField));
    }
    std::vector<int> slots;
    for (const int document : systemDocuments) {
        for (const int slot : attributes.Find(ownerField, document)) {
            if (attributes.AsInteger(slot, ownerKindField) == TDbpack::kDocumentObject)
                slots.push_back(slot);
        }
    }
    std::sort(slots.begin(), slots.end());
    return slots;
}

// Makes the row in that slot the data set's current row: through the id index, or by walking
// the rows when another row shares its id. False when the data set does not show the row.
bool GoToSlot(ClientDataSet& attributes, const Table& table, int slot)
{
    const int id = table.AsInteger(slot, table.FieldIndex(u"ATRID"));
    if (attributes.Locate(QStringLiteral("ATRID"), id) && attributes.CurrentSlot() == slot)
        return true;
    for (attributes.First(); !attributes.Eof(); attributes.Next()) {
        if (attributes.CurrentSlot() == slot)
            return true;
    }
    return false;
}

} // namespace

int TDbpack::GetTemplateAttributes(TAttributeList& list, int /*employeeId*/)
{
    AppendGuard guard(list);
    try {
        return ReadRowsWhere(
            files_.TableOf(TdmFiles::ATTRIBUTES_FILE), QStringLiteral("ATRMASTESSNS"), list,
            [this](const Table& table, int slot) { return ReadAttributeAt(table, slot); },
            [](int kind) { return kind == kTemplateFolderKind || kind == kTemplateDocumentKind; });
    } catch (const std::exception&) {
        guard.Rollback();
        return kOtherDbError;
    }
}

int TDbpack::GetTemplateStamps(TStampList& list, int /*employeeId*/)
{
    AppendGuard guard(list);
    try {
        return ReadRowsWhere(
            files_.TableOf(TdmFiles::STAMPATTRS_FILE), QStringLiteral("STMASTESSNS"), list,
            [this](const Table& table, int slot) { return ReadStampAt(table, slot); },
            [](int kind) { return kind == kTemplateFolderKind; });
    } catch (const std::exception&) {
        guard.Rollback();
        return kOtherDbError;
    }
}

int TDbpack::GetSystemDocuments(TDocumentList& list, int /*unused*/)
{
    AppendGuard guard(list);
    try {
        return ReadRowsWhere(
            files_.TableOf(TdmFiles::DOCUMENTS_FILE), QStringLiteral("DOCFOLDID"), list,
            [this](const Table& table, int slot) { return ReadDocumentWithRightsAt(table, slot); },
            InSystemFolder);
    } catch (const std::exception&) {
        guard.Rollback();
        return kOtherDbError;
    }
}

int TDbpack::GetSystemDocumentAttributes(TAttributeList& list, int /*unused*/)
{
    AppendGuard guard(list);
    try {
        const std::vector<int> slots = SystemDocumentAttributeSlots(files_);
        ClientDataSet& attributes = files_.DataSet(QStringLiteral("ATTRIBUTES"));
        const Table& table = files_.TableOf(TdmFiles::ATTRIBUTES_FILE);
        for (const int slot : slots) {
            if (GoToSlot(attributes, table, slot))
                list.push_back(ReadAttributeRow(attributes));
        }
        return 0;
    } catch (const std::exception&) {
        guard.Rollback();
        return kOtherDbError;
    }
}
