#include "platform/core/archivelock.h"

#include "platform/core/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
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
    // The lock file's own write fails on a full disk (told through the fault seam in tests).
    const int writeFailure = InjectedFileFault(FileStep::Write, QFile::encodeName(LockFilePath()));
    if (writeFailure == 0 && lockFile_->tryLock(0))
        return Result::Taken;
    // A lock whose program is gone is taken over by tryLock whenever the folder takes the
    // files that needs; what is left of it now could not be taken over.
    const std::optional<Holder> holder = LockHolder();
    if (holder && holder->gone) {
        if (message)
            *message = StaleLockMessage(*holder, writeFailure);
        return Result::Failed;
    }
    if (holder || (writeFailure == 0 && lockFile_->error() == QLockFile::LockFailedError)) {
        if (message)
            *message = HeldByOtherMessage();
        return Result::HeldByOther;
    }
    if (message)
        *message = QStringLiteral("Cannot lock the archive: the file \"%1\" cannot be written%2.")
                       .arg(QDir::toNativeSeparators(LockFilePath()),
                            writeFailure ? QStringLiteral(" (%1)").arg(SystemReason(writeFailure))
                                         : QString());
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

std::optional<ArchiveLock::Holder> ArchiveLock::LockHolder() const
{
    Holder holder;
    if (!lockFile_->getLockInfo(&holder.pid, &holder.hostName, &holder.programName))
        return std::nullopt;
    holder.gone = holder.hostName == QSysInfo::machineHostName() && holder.pid > 0 &&
                  ::kill(pid_t(holder.pid), 0) != 0 && errno == ESRCH;
    return holder;
}

QString ArchiveLock::StaleLockMessage(const Holder& holder, int writeFailure) const
{
    return QStringLiteral("The archive in \"%1\" is still locked by %2 (process %3), which no "
                          "longer runs: its lock could not be taken over%4. Make room on the "
                          "disk, or remove the file \"%5\", and start again.")
        .arg(QDir::toNativeSeparators(QDir(dataFolder_).absolutePath()), holder.programName,
             QString::number(holder.pid),
             writeFailure ? QStringLiteral(" (%1)").arg(SystemReason(writeFailure)) : QString(),
             QDir::toNativeSeparators(LockFilePath()));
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
