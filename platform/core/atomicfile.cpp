/*
 * Writes files atomically: content goes into a mkstemp temporary beside the target, is flushed,
 * and is renamed over the target, and the folder can then be synced so that the rename is kept
 * too. The rename, remove, write, flush and folder-sync steps first ask an optional fault hook,
 * which can make them fail with a chosen errno. Each completed call is reported to an optional
 * observer. AtomicFileWriter is used as Open, then any number of Write calls, then Commit; a
 * failure, or destruction before Commit, discards the temporary and keeps the first error text.
 */
#include "platform/core/atomicfile.h"

#include "platform/core/folderhandle.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vardomel {
namespace {

// Below this many unflushed bytes a write does not yet start write-back of its own.
constexpr qint64 kWritebackStep = 1 << 20;

// These are function-local statics built on first use, and both start empty, which means no
// injected fault and no report.
FileFaultHook& FaultHook()
{
    static FileFaultHook hook;
    return hook;
}

FileCallObserver& CallObserver()
{
    static FileCallObserver observer;
    return observer;
}

} // namespace

bool MayRunFileStep(FileStep step, const QByteArray& path)
{
    // A nonzero fault is put in errno so callers read it like a real failure: a hook returning
    // ENOSPC for Write makes AtomicFileWriter::Write fail with the disk-full text.
    const int fault = InjectedFileFault(step, path);
    if (fault != 0)
        errno = fault;
    return fault == 0;
}

void SetFileFaultHook(FileFaultHook hook)
{
    FaultHook() = std::move(hook);
}

void SetFileCallObserver(FileCallObserver observer)
{
    CallObserver() = std::move(observer);
}

void ReportFileCall(FileCall call, const QByteArray& path, const QByteArray& to)
{
    if (const FileCallObserver& observer = CallObserver())
        observer(call, path, to);
}

int InjectedFileFault(FileStep step, const QByteArray& path)
{
    const FileFaultHook& hook = FaultHook();
    return hook ? hook(step, path) : 0;
}

QString SystemReason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString FileErrorText(const QString& what, const QString& path, const QString& reason)
{
    return QStringLiteral("%1 \"%2\": %3").arg(what, path, reason);
}

QString FileErrorText(const QString& what, const QString& path, int errorNumber)
{
    return FileErrorText(what, path, SystemReason(errorNumber));
}

bool RenameFile(const QByteArray& from, const QByteArray& to)
{
    // The hook is asked about the target path, not the source, and the rename is reported only
    // after it has succeeded.
    if (!MayRunFileStep(FileStep::Rename, to) || ::rename(from.constData(), to.constData()) != 0)
        return false;
    ReportFileCall(FileCall::Rename, from, to);
    return true;
}

bool RemoveFile(const QByteArray& path)
{
    if (!MayRunFileStep(FileStep::Remove, path) || ::unlink(path.constData()) != 0)
        return false;
    ReportFileCall(FileCall::Remove, path);
    return true;
}

// This cleanup does not ask the fault hook and ignores a failed unlink; only an actual removal is
// reported.
void DiscardFile(const QByteArray& path)
{
    if (::unlink(path.constData()) == 0)
        ReportFileCall(FileCall::Remove, path);
}

bool SyncFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (!MayRunFileStep(FileStep::FolderSync, name)) {
        // errno is saved because observer code may change it, and callers read errno after a false
        // result.
        const int cause = errno;
        ReportFileCall(FileCall::FlushFolderFailed, name);
        errno = cause;
        return false;
    }
    // The directory is opened read-only only to fsync it, which makes its entries durable, such as
    // a finished rename.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // close may overwrite errno, so the fsync cause is kept and restored after the report.
    const int cause = errno;
    ::close(fd);
    ReportFileCall(synced ? FileCall::FlushFolder : FileCall::FlushFolderFailed, name);
    errno = cause;
    return synced;
}

bool WriteWhole(int fd, const char* data, qsizetype size)
{
    // write may take fewer bytes than asked, so the loop resumes where it stopped and retries on
    // EINTR. A zero-byte write becomes ENOSPC so that errno always holds a cause.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// This asks the kernel to begin writing out all dirty pages of the file without waiting for them.
void StartWriteback(int fd)
{
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool WriteFileAtomically(const QString& path, const QByteArray& content, QString* error,
                         FolderSync folderSync)
{
    const QFileInfo file(path);
    const FolderHandle folder = FolderHandle::Following(file.absolutePath());
    if (!folder.IsOpen()) {
        if (error)
            *error = FileErrorText(QStringLiteral("Cannot write"), path, errno);
        return false;
    }
    return WriteFileIn(folder, file.fileName(), content, error, folderSync);
}

AtomicFileWriter::AtomicFileWriter(QString path) : path_(std::move(path)) {}

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

bool AtomicFileWriter::Open()
{
    // mkstemp fills the six X in place with a unique suffix, which keeps the temporary in the
    // target's folder so the rename stays on one file system.
    temporaryPath_ = QFile::encodeName(path_) + ".XXXXXX";
    fd_ = ::mkstemp(temporaryPath_.data());
    if (fd_ < 0)
        return Fail(QStringLiteral("Cannot write"), errno);
    ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
    ReportFileCall(FileCall::Create, temporaryPath_);
    // The new file takes the old one's permissions; a new file gets the usual ones.
    struct stat old;
    // mkstemp creates the file 0600. An existing target's mode bits, setuid, setgid and sticky
    // included, are copied to it; when stat fails, 0644 is used.
    const mode_t mode =
        ::stat(QFile::encodeName(path_).constData(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ::fchmod(fd_, mode);
    return true;
}

bool AtomicFileWriter::Write(const char* data, qsizetype size)
{
    if (fd_ < 0)
        return false;
    if (!MayRunFileStep(FileStep::Write, temporaryPath_))
        return Fail(QStringLiteral("Cannot write"), errno);
    if (!WriteWhole(fd_, data, size))
        return Fail(QStringLiteral("Cannot write"), errno);
    written_ += size;
    ReportFileCall(FileCall::Write, temporaryPath_);
    // Write-back starts each time at least kWritebackStep bytes have built up since the last
    // start. For example, three 512 KiB writes start it after the second, over bytes 0 to 1 MiB.
    if (written_ - writebackStarted_ >= kWritebackStep) {
        ::sync_file_range(fd_, writebackStarted_, written_ - writebackStarted_,
                          SYNC_FILE_RANGE_WRITE);
        writebackStarted_ = written_;
    }
    return true;
}

bool AtomicFileWriter::Prepare()
{
    if (fd_ < 0)
        return false;
    // The data is flushed before the rename, so the target name never points at content that is
    // not yet on disk.
    if (!MayRunFileStep(FileStep::Flush, temporaryPath_) || ::fdatasync(fd_) != 0)
        return Fail(QStringLiteral("Cannot flush"), errno);
    ReportFileCall(FileCall::FlushData, temporaryPath_);
    return Close();
}

bool AtomicFileWriter::Close()
{
    if (fd_ < 0)
        return false;
    // fd_ is cleared before close, so Discard never closes a descriptor that a failed close has
    // already released.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return Fail(QStringLiteral("Cannot write"), errno);
    return true;
}

QString AtomicFileWriter::TakeTemporary()
{
    // This hands over the temporary's path and clears it, so Discard and the destructor no longer
    // remove that file.
    return QFile::decodeName(std::exchange(temporaryPath_, {}));
}

bool AtomicFileWriter::Commit(FolderSync folderSync)
{
    // FolderSync::WithFileSystem only closes the descriptor. Every other mode flushes the data
    // through Prepare first, and only FolderSync::Now syncs the folder after the rename.
    if (!(folderSync == FolderSync::WithFileSystem ? Close() : Prepare()))
        return false;
    if (!RenameFile(temporaryPath_, QFile::encodeName(path_))) {
        return Fail(QStringLiteral("Cannot replace"), errno); // Fail discards the temporary
    }
    // After the rename the temporary name no longer exists, so it is cleared. A failed folder sync
    // after this point reports an error even though the new content is already in place.
    temporaryPath_.clear();
    if (folderSync == FolderSync::Now && !SyncFolder(QFileInfo(path_).absolutePath()))
        return Fail(QStringLiteral("Cannot flush the folder of"), errno);
    return true;
}

bool AtomicFileWriter::Fail(const QString& what, int errorNumber)
{
    // Only the first failure's text is kept, so a later Fail on the same writer does not hide the
    // cause.
    if (error_.isEmpty())
        error_ = FileErrorText(what, path_, errorNumber);
    Discard();
    return false;
}

void AtomicFileWriter::Discard()
{
    // The descriptor and the path are each cleared once handled, so a second call, such as the
    // destructor's call after a Fail, does nothing.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporaryPath_.isEmpty())
        DiscardFile(std::exchange(temporaryPath_, {}));
}

} // namespace vardomel
