#pragma once

#include "data/ulpkgArch.h"

#include <atomic>
#include <span>
#include <vector>

class TDbpack;

// The records a folder read fills, in lists of their own until they are merged into the
// session caches.
struct SubtreeLists
{
    // A list of this many records on is merged by MergeInto beside the other lists.
    static constexpr std::size_t kMergedApartFrom = 4096;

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

    // Moves the records over: a read is merged once and then dropped. The target lists are
    // only touched by this call until it returns, the long ones on other threads beside.
    void MergeInto(FolderLists target) &&;
    // Moves the records to the ends of the target lists, as they are.
    void AppendTo(FolderLists target) &&;
};

// Reads the visible folders below folderId, depth first, each with what hangs on it: its
// attributes, stamps, teams, owner groups with their memberships, and its documents with
// their attributes, stamps and teams. With withFolder, folderId's own row and what hangs on
// it come first. The tables are walked through their indexes, each row read once; a
// folder's owner groups are worked out once for all its documents, and the folders' rows are
// read on every core.
//
// Only reads the tables. Returns 0; kCancelled when *cancelled was set during the read, or an
// archive error; the lists then hold part of the read and are to be dropped.
class SubtreeRead
{
public:
    static constexpr int kCancelled = 1;

    SubtreeRead(TDbpack& pack, const std::atomic<bool>* cancelled = nullptr);
    int Read(int folderId, bool withFolder, FolderLists lists);
    // The folders alone, with their rights, in the order Read gives them.
    int ReadVisibleFolders(int folderId, bool withFolder, TFolderList& list);
    // How ReadAttached puts the rows into the lists: appended after what they hold, or merged
    // as SubtreeLists::MergeInto merges.
    enum class Into
    {
        Append,
        Merge
    };
    // What hangs on the folders (read with their rights), folder by folder in the order Read
    // gives it, put into the lists once all of it is read; the folder list itself is left
    // alone. 0, or an archive error; when the read failed, nothing was put into the lists.
    int ReadAttached(const std::vector<const TFOLDER*>& folders, FolderLists lists,
                     Into into = Into::Append);

private:
    // Folders read by one thread at a time: runs of a few, so that the threads end close
    // together.
    static constexpr std::size_t kFoldersPerRun = 8;
    static constexpr std::size_t kFoldersReadTogetherUpTo = 32;
    // A folder of this many documents on has them read on every core, in runs of its own.
    static constexpr std::size_t kDocumentsReadApartFrom = 1024;
    static constexpr std::size_t kDocumentsPerRun = 256;

    // The folder row at slot, when the employee may see it.
    void AppendIfVisible(const vardomel::Table& folders, int slot, TFolderList& list);
    // The tables what hangs on a folder is read from, and the columns it is found by.
    struct AttachedTables;
    // What hangs on each folder, read on every core.
    int ReadAttachedRows(const std::vector<const TFOLDER*>& folders, FolderLists lists, Into into);
    void ReadAttached(const AttachedTables& tables, const TFOLDER& folder,
                      TDbpack::DocumentRights& rights, FolderLists lists);
    void ReadOwnerGroups(const AttachedTables& tables, int folderId, FolderLists lists);
    void ReadDocuments(const AttachedTables& tables, const TFOLDER& folder,
                       TDbpack::DocumentRights& rights, FolderLists lists);
    // The documents at these slots, then what hangs on each of them.
    void ReadDocumentRows(const AttachedTables& tables, const TFOLDER& folder,
                          std::span<const int> slots, TDbpack::DocumentRights& rights,
                          FolderLists lists);
    // The same, the slots read on every core in runs appended in their order.
    void ReadDocumentRowsApart(const AttachedTables& tables, const TFOLDER& folder,
                               std::span<const int> slots, FolderLists lists);
    // The attributes, stamps and teams of a folder (kind 1) or document (kind 2).
    void ReadHangingOn(const AttachedTables& tables, int objectId, int kind, FolderLists lists);
    bool Cancelled() const { return cancelled_ && cancelled_->load(std::memory_order_relaxed); }

    TDbpack& pack_;
    const std::atomic<bool>* cancelled_;
};
