#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace vardomel {

// The steps of the file layer that can fail after the bytes are produced. Tests make one of
// them fail through the fault seam below to check that every failure leaves a whole state.
enum class FileStep
{
    Write,
    Flush,
    Rename,
    Remove,
    FolderSync,
    Link // a second name made for a file's content (a copy that shares it)
};

// The fault seam: when set, the hook is asked before each step and answers 0 to let it run or
// an errno value that the step then fails with. Unset (the default) it costs one test.
using FileFaultHook = std::function<int(FileStep step, const QByteArray& path)>;
void SetFileFaultHook(FileFaultHook hook);
// 0, or the errno the hook asks the step to fail with.
int InjectedFileFault(FileStep step, const QByteArray& path);
// Fails with the injected errno, if any: true when the step may run.
bool MayRunFileStep(FileStep step, const QByteArray& path);

// The recording seam: when set, the observer hears of each call the file layer made to the
// file system, once it succeeded, so that tests can tell what a power loss at any moment
// would leave. For Rename, `to` is the new name. Unset (the default) it costs one test.
enum class FileCall
{
    Create, // a new file, or an existing one cut to nothing
    Write,
    Truncate,
    FlushData,       // fsync or fdatasync of a file
    FlushFileSystem, // syncfs of the file system that holds the folder
    Rename,
    Remove,
    // A new name (to) for the content of the file at path: the content is the same file's, as
    // much on the disk as it was; the new name is not until its folder is flushed.
    Link,
    FlushFolder,
    // A flush of a folder that failed: it may yet have written some or all of its entries.
    FlushFolderFailed
};
using FileCallObserver =
    std::function<void(FileCall call, const QByteArray& path, const QByteArray& to)>;
void SetFileCallObserver(FileCallObserver observer);
void ReportFileCall(FileCall call, const QByteArray& path, const QByteArray& to = {});

// The system's words for an errno value.
QString SystemReason(int errorNumber);
// A file step that failed, as the programs word it: `Cannot write "…": No space left on device`.
QString FileErrorText(const QString& what, const QString& path, const QString& reason);
QString FileErrorText(const QString& what, const QString& path, int errorNumber);

// ::rename, ::unlink and ::fsync of a folder through the fault seam; errno is set on failure.
bool RenameFile(const QByteArray& from, const QByteArray& to);
bool RemoveFile(const QByteArray& path);
// Removes a file the caller made and no longer wants (a temporary), outside the fault seam so
// that the clean-up after an injected fault still runs.
void DiscardFile(const QByteArray& path);

// When the rename of a new file is forced to the disk: at once, or by the caller, who
// replaces several files of one folder and then calls SyncFolder once for all of them. With
// the file system: neither the file nor its folder is flushed, for a caller that forces its
// whole file system to the disk (syncfs) once it has written everything.
enum class FolderSync
{
    Now,
    ByCaller,
    WithFileSystem
};

// Replaces a file so that a crash leaves either the old or the new content, never half:
// the bytes go to a temporary file in the same folder, are flushed to disk, and the
// temporary file is renamed over the target. On failure the target is untouched and
// *error (when given) names the file and the cause. For a file the caller named: its folder
// is opened as named, links and all, and the save goes on as WriteFileIn's in it.
bool WriteFileAtomically(const QString& path, const QByteArray& content, QString* error = nullptr,
                         FolderSync folderSync = FolderSync::Now);

// Forces the folder's entries (renames into it) to the disk; false (errno set) when that fails.
bool SyncFolder(const QString& folder);

// Writes all of data to fd, going on after short writes; false (errno set, ENOSPC when the
// system took nothing) when that fails.
bool WriteWhole(int fd, const char* data, qsizetype size);

// Starts the write-back of everything written to fd so far and returns at once; a later
// flush of the file then has little left to wait for.
void StartWriteback(int fd);

// The same, for content written piece by piece (large table files are written while they
// are being formatted). Each piece written starts its way to the disk at once, so the final
// flush has little left to wait for. Dropped without Commit(), it leaves the target as it was.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(QString path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Open();
    bool Write(const char* data, qsizetype size);
    // Flushes the temporary file to disk and renames it over the target.
    bool Commit(FolderSync folderSync = FolderSync::Now);
    // Flushes the temporary file to disk and closes it without putting it in place: the
    // caller takes it over with TakeTemporary and renames it as part of a larger commit.
    bool Prepare();
    QString TakeTemporary();
    // What went wrong, naming the file; empty while nothing did.
    const QString& ErrorText() const { return error_; }

private:
    bool Close(); // the temporary file, unflushed
    bool Fail(const QString& what, int errorNumber);
    void Discard();

    QString path_;
    QByteArray temporaryPath_;
    int fd_ = -1;
    qint64 written_ = 0;
    qint64 writebackStarted_ = 0;
    QString error_;
};

} // namespace vardomel
