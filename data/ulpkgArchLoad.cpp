// The facade's cache loaders: a folder's neighbourhood, a whole subtree, the system documents.

#include "data/ulpkgArch.h"

#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uRecordLists.h"
#include "data/uSubtreeRead.h"

#include <utility>

namespace {

constexpr int kFirstOrdinaryFolder = 100;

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

} // namespace

void TlpkgArch::LoadFolder(int folderId, FolderLists lists)
{
    if (cache_.Busy || !Connected())
        return;
    BusyScope busy(cache_.Busy);
    SubtreeLists read;
    int libraryId = -1;
    // What hangs on the folders goes straight into the session lists, once all of it is read.
    if (dbpack_.GetFolderTreeMerged(read.Folders, lists, folderId, libraryId) < 0)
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

void TlpkgArch::LoadSubtreeOf(int folderId, FolderLists lists)
{
    SubtreeLists read;
    if (SubtreeRead(dbpack_).Read(folderId, false, read.Refs()) == 0)
        std::move(read).MergeInto(lists);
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
