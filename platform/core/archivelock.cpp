#include "platform/core/archivelock.h"

#include "platform/core/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vardomel {

ArchiveLock::ArchiveLock(const QString& dataFolder)
    : dataFolder_(dataFolder),
      lockFile_(std::make_unique<QLockFile>(QDir(dataFolder).filePath(QStringLiteral(".lock"))))
{
    // A running program holds the lock for hours: only a lock whose program is gone is stale.
    lockFile_->setStaleLockTime(0);
}

ArchiveLock::~ArchiveLock() = default;

ArchiveLock::Result ArchiveLock::TryLock(QString* message)
{
    if (lockFile_->isLocked())
        return Result::Taken;
    if (!QDir(dataFolder_).exists()) {
        if (message)
            *message = QStringLiteral("The data folder \"%1\" is missing.")
                           .arg(QDir::toNativeSeparators(dataFolder_));
        return Result::Failed;
    }
    // A lock file left in a folder that cannot be written cannot be taken over: say why,
    // rather than name its program as the one working on the archive.
    if (const int cause = FolderWriteFailure()) {
        if (message)
            *message =
                QStringLiteral("Cannot lock the archive: the folder \"%1\" cannot be "
                               "written (%2).")
                    .arg(QDir::toNativeSeparators(dataFolder_), vardomel::SystemReason(cause));
        return Result::Failed;
    }
    if (lockFile_->tryLock(0))
        return Result::Taken;
    if (lockFile_->error() == QLockFile::LockFailedError) {
        if (message)
            *message = HeldByOtherMessage();
        return Result::HeldByOther;
    }
    if (message)
        *message = QStringLiteral("Cannot lock the archive: the file \"%1\" cannot be written.")
                       .arg(QDir::toNativeSeparators(LockFilePath()));
    return Result::Failed;
}

bool ArchiveLock::IsLocked() const
{
    return lockFile_->isLocked();
}

void ArchiveLock::Unlock()
{
    lockFile_->unlock();
}

// 0 when the program may write in the data folder, else the errno saying why not (EROFS on a
// read-only file system, EACCES without the right).
int ArchiveLock::FolderWriteFailure() const
{
    const QByteArray folder = QFile::encodeName(dataFolder_);
    if (const int fault = InjectedFileFault(FileStep::Write, folder))
        return fault;
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

QString ArchiveLock::LockFilePath() const
{
    return lockFile_->fileName();
}

QString ArchiveLock::HeldByOtherMessage() const
{
    QString holder;
    qint64 pid = 0;
    QString hostName;
    QString programName;
    if (lockFile_->getLockInfo(&pid, &hostName, &programName))
        holder = QStringLiteral(" (%1, process %2 on %3)").arg(programName).arg(pid).arg(hostName);
    return QStringLiteral("The archive in \"%1\" is in use by another Vardomel program%2. "
                          "Only one program at a time can work on an archive.")
        .arg(QDir::toNativeSeparators(QDir(dataFolder_).absolutePath()), holder);
}

} // namespace vardomel
