#pragma once

#include "data/uClasses.h"
#include "data/uDBpack.h"
#include "data/uTransferLog.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TfrmArchParameters;

namespace vardomel {
class IniFile;
}

// Stores files and directory trees from disk in the archive: each directory becomes a new
// folder below the target, each file a new document with its body. Where a directory holds
// a folder descriptor "$Folder$.fdc" written by the export, the folder's and documents'
// fields and thumbnails come from it. Every step goes to the transfer log.
//
// Input from disk is untrusted: a thumbnail name must be a plain file in the same
// directory, a descriptor never makes a library, life states outside the active range
// become active, texts longer than their column are logged, links and special files are
// skipped. A file is imported whole or not at all: a file whose body or thumbnail cannot be
// stored leaves no document, is logged with the file and the reason and is not counted. The tables
// are committed every few seconds and at the end, each commit whole; a commit that fails loses the
// files imported since the last one, which are logged and no longer counted, and ends the import.
class TFolderTreeImport
{
public:
    static constexpr int kFirstLifeState = 1503;
    static constexpr int kLastLifeState = 1507;

    // The dropped paths split into directories and files, each kept with its own
    // directory; both sorted by name.
    struct DroppedItems
    {
        QStringList Directories;
        QStringList Files;
    };
    static DroppedItems SortDropped(const QStringList& paths);

    TFolderTreeImport(TfrmArchParameters& cache, TDbpack& dbpack);
    ~TFolderTreeImport();

    // Told before each directory and file; answering true ends the import there. What was
    // stored until then is kept, and the log says where it stopped.
    std::function<bool()> StopRequested;
    // How long stored rows may wait for their commit.
    int CommitIntervalMs = 3000;

    // The whole run: header, the dropped files into the target, each dropped directory as a
    // new folder below it, the end lines.
    void Run(const TFOLDER& target, const QStringList& droppedPaths);

    const QStringList& Log() const { return log_.Lines(); }
    // Its LineWritten is told each line as it is written.
    TTransferLog& TransferLog() { return log_; }
    bool Stopped() const { return stopped_; }
    // The documents the archive now holds from this import.
    int ImportedCount() const { return imported_; }

private:
    struct FolderFields
    {
        int LifeState = kFirstLifeState;
        int Order = 999;
        int Category = -1;
        QString Code, Name, Par3, Par4;
    };

    int ImportDirectory(const QString& directory, int parentId);
    FolderFields ReadFolderFields(const QString& directory, const vardomel::IniFile* descriptor);
    int CreateFolder(int parentId, const FolderFields& fields);
    // The plain files and the sub-directories of a directory, hidden entries left out;
    // links and special files are logged and left out as well.
    void ListDirectory(const QString& directory, QStringList& files, QStringList& directories);
    void ImportFiles(int folderId, const QString& directory, const QStringList& names,
                     const vardomel::IniFile* descriptor);
    void ImportFile(int folderId, const QString& directory, const QString& name,
                    const vardomel::IniFile* descriptor);
    bool CanStore(const QFileInfo& file);

    struct StoredFiles
    {
        int Result = 0;
        const char* Step = "BUFFER_TOBLOB"; // the log's name of the step that failed
        int BodySize = 0;
        int ThumbnailSize = 0;
    };
    // The body and the thumbnail (when the descriptor names one) of a new document.
    StoredFiles StoreFiles(int documentId, const QString& directory, const QString& name,
                           const QString& thumbnailName);
    // The thumbnail's size; 0, with a log line naming the file and the reason, when it cannot
    // be stored (the document keeps its body, as with a refused thumbnail name).
    int StoreThumbnail(int documentId, const QString& directory, const QString& thumbnailName);
    // Whether the descriptor's thumbnail name is a plain file of the directory; logs when not.
    bool ThumbnailOfThisFolder(const QString& directory, const QString& thumbnailName);

    QString Checked(const QString& text, int capacity, const QString& what);
    static int LifeState(int stored);
    std::unique_ptr<vardomel::IniFile> OpenDescriptor(const QString& directory) const;

    void CommitWhenDue();
    void Commit(bool moreToDo);
    void OpenUnitOfWork();
    void LoseUncommitted(int result, bool moreToDo);
    void DropUncommitted(int result);
    bool ShouldStop(const QString& where);
    int Who() const;

    TfrmArchParameters& cache_;
    TDbpack& dbpack_;
    TTransferLog log_;
    bool stopped_ = false;
    int imported_ = 0;
    QStringList uncommitted_; // files imported since the last commit
    std::unique_ptr<TDbpack::OperationScope> operation_;
    QElapsedTimer sinceCommit_;
};
