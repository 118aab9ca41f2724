// The facade's cache loaders: a folder's neighbourhood, a whole subtree, the system documents.

#include "data/ulpkgArch.h"

#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uRecordLists.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

using vardomel::ClientDataSet;

namespace {

constexpr int kFirstOrdinaryFolder = 100;

// Seven empty lists that a read fills before it is merged into the caches.
struct ReadLists
{
    TFolderList Folders;
    TDocumentList Documents;
    TStampList Stamps;
    TAttributeList Attributes;
    TOwnerList Owners;
    TTeamList Teams;
    TOwnershipList Ownerships;

    FolderLists Refs()
    {
        return {Folders, Documents, Stamps, Attributes, Owners, Teams, Ownerships};
    }

    // Moves the records over: a read is merged once and then dropped.
    void MergeInto(FolderLists target) &&
    {
        MergeFolderList(std::move(Folders), target.Folders);
        MergeDocumentList(std::move(Documents), target.Documents);
        MergeStampList(std::move(Stamps), target.Stamps);
        MergeAttributeList(std::move(Attributes), target.Attributes);
        MergeOwnerList(std::move(Owners), target.Owners);
        MergeTeamList(std::move(Teams), target.Teams);
        MergeOwnershipList(std::move(Ownerships), target.Ownerships);
    }
};

// The top folder of a read: climb from the first folder while the parent was read too, then
// take the first of its siblings by FOLDLOCORDER.
TFOLDER* TopFolderOfRead(const TFolderList& read)
{
    if (read.empty() || !read.front())
        return nullptr;
    const TFOLDER* folder = read.front().get();
    for (int step = 0; step < TDbpack::kMaxChainSteps; ++step) {
        const TFOLDER* parent = read.FindById(folder->FOLDMASTERID);
        if (!parent || parent == folder)
            break;
        folder = parent;
    }
    TFOLDER* top = nullptr;
    for (const auto& sibling : read) {
        if (sibling && sibling->FOLDMASTERID == folder->FOLDMASTERID &&
            (!top || sibling->FOLDLOCORDER < top->FOLDLOCORDER))
            top = sibling.get();
    }
    return top;
}

// Visible children of the folder the data set stands on, appended to the list.
void AppendVisibleChildren(TDbpack& pack, ClientDataSet& children, TFolderList& list)
{
    for (children.First(); !children.Eof(); children.Next()) {
        auto folder = pack.ReadFolderRow(children);
        if (folder->FOLDID > 0 && folder->RightsCode > TDbpack::kNoRights)
            list.push_back(std::move(folder));
    }
}

// The detail data sets that follow a listed folder and its documents, looked up once per read.
struct AttachedDataSets
{
    explicit AttachedDataSets(TdmFiles& files)
        : folderAttributes(files.DataSet(QStringLiteral("ATTRIBUTES2"))),
          folderStamps(files.DataSet(QStringLiteral("STAMPATTRS2"))),
          folderTeams(files.DataSet(QStringLiteral("TEAMS2"))),
          groups(files.DataSet(QStringLiteral("OWNERS2"))),
          ownerships(files.DataSet(QStringLiteral("OWNERSHIPS2"))),
          documents(files.DataSet(QStringLiteral("DOCUMENTS2"))),
          documentAttributes(files.DataSet(QStringLiteral("ATTRIBUTES3"))),
          documentStamps(files.DataSet(QStringLiteral("STAMPATTRS3"))),
          documentTeams(files.DataSet(QStringLiteral("TEAMS3")))
    {
    }

    ClientDataSet& folderAttributes;
    ClientDataSet& folderStamps;
    ClientDataSet& folderTeams;
    ClientDataSet& groups;
    ClientDataSet& ownerships;
    ClientDataSet& documents;
    ClientDataSet& documentAttributes;
    ClientDataSet& documentStamps;
    ClientDataSet& documentTeams;
};

// What is attached to one listed folder and its documents, each row read once.
void AppendAttachedRows(TDbpack& pack, const AttachedDataSets& sets, FolderLists lists)
{
    pack.GetAttributes(sets.folderAttributes, lists.Attributes);
    pack.GetStamps(sets.folderStamps, lists.Stamps);
    pack.GetTeams(sets.folderTeams, lists.Teams);

    pack.GetOwners(sets.groups, lists.Owners);
    for (sets.groups.First(); !sets.groups.Eof(); sets.groups.Next())
        pack.GetOwnerships(sets.ownerships, lists.Ownerships);

    pack.GetDocuments(sets.documents, lists.Documents);
    for (sets.documents.First(); !sets.documents.Eof(); sets.documents.Next()) {
        pack.GetAttributes(sets.documentAttributes, lists.Attributes);
        pack.GetStamps(sets.documentStamps, lists.Stamps);
        pack.GetTeams(sets.documentTeams, lists.Teams);
    }
}

// The visible children of a folder with everything attached to them, without the folder's
// parent and siblings: the subtree walk reads each folder once this way. 0, or -27004 when
// the folder is gone; on an error the lists may hold part of the read (they are the walk's
// own lists and are dropped).
int ReadChildFolders(TDbpack& pack, int folderId, FolderLists lists)
{
    try {
        ClientDataSet& current = pack.Files().DataSet(QStringLiteral("FOLDERS1"));
        if (!current.Locate(QStringLiteral("FOLDID"), folderId))
            return TDbpack::kMissingRecord;
        const AttachedDataSets attached(pack.Files());
        const std::size_t firstChild = lists.Folders.size();
        AppendVisibleChildren(pack, pack.Files().DataSet(QStringLiteral("FOLDERS2")),
                              lists.Folders);
        for (std::size_t i = firstChild; i < lists.Folders.size(); ++i) {
            if (current.Locate(QStringLiteral("FOLDID"), lists.Folders[i]->FOLDID))
                AppendAttachedRows(pack, attached, lists);
        }
        return 0;
    } catch (const std::exception&) {
        return TDbpack::kOtherDbError;
    }
}

// Ids of the folders of a read that hang below parentId, in FOLDLOCORDER order.
std::vector<int> ChildIdsInOrder(const TFolderList& read, int parentId)
{
    std::vector<const TFOLDER*> children;
    for (const auto& folder : read) {
        if (folder && folder->FOLDMASTERID == parentId && folder->FOLDID != parentId)
            children.push_back(folder.get());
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

} // namespace

int TlpkgArch::FetchFolder(FolderLists lists, int folderId, int& libraryId)
{
    return dbpack_.GetFolderTree(lists.Folders, lists.Documents, lists.Stamps, lists.Attributes,
                                 lists.Owners, lists.Teams, lists.Ownerships, folderId, libraryId);
}

void TlpkgArch::LoadFolder(int folderId, FolderLists lists)
{
    if (cache_.Busy || !Connected())
        return;
    BusyScope busy(cache_.Busy);
    ReadLists read;
    int libraryId = -1;
    if (FetchFolder(read.Refs(), folderId, libraryId) < 0)
        return;
    // A folder reached directly (a search, a bookmark) hangs under its library until its
    // real parents are loaded.
    if (TFOLDER* top = TopFolderOfRead(read.Folders); top && top->FOLDID > kFirstOrdinaryFolder &&
                                                      !lists.Folders.ContainsId(top->FOLDID) &&
                                                      !lists.Folders.ContainsId(top->FOLDMASTERID))
        top->FOLDMASTERID = libraryId;
    std::move(read).MergeInto(lists);
}

void TlpkgArch::LoadSubtree(int folderId, FolderLists lists)
{
    if (cache_.Busy || !Connected() || !lists.Folders.ContainsId(folderId))
        return;
    BusyScope busy(cache_.Busy);
    LoadSubtreeOf(folderId, lists);
}

// Depth first: each folder's children are read once, merged, and then walked in their order.
void TlpkgArch::LoadSubtreeOf(int folderId, FolderLists lists)
{
    QSet<int> visited;
    std::vector<int> pending{folderId};
    while (!pending.empty()) {
        const int parent = pending.back();
        pending.pop_back();
        if (visited.contains(parent))
            continue; // a parent chain that loops back
        visited.insert(parent);
        ReadLists read;
        if (ReadChildFolders(dbpack_, parent, read.Refs()) < 0)
            continue;
        const std::vector<int> children = ChildIdsInOrder(read.Folders, parent);
        std::move(read).MergeInto(lists);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void TlpkgArch::LoadSystemDocuments(TDocumentList& documents, TAttributeList& attributes)
{
    if (!Connected() || cache_.Busy)
        return;
    TDocumentList readDocuments;
    TAttributeList readAttributes;
    int result = 0;
    {
        BusyScope busy(cache_.Busy);
        result = dbpack_.GetSystemDocuments(readDocuments, 0);
        if (result == 0)
            result = dbpack_.GetSystemDocumentAttributes(readAttributes, 0);
    }
    if (result < 0) {
        dbpack_.ShowError(result);
        return;
    }
    documents = std::move(readDocuments);
    attributes = std::move(readAttributes);
}
