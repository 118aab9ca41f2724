#pragma once

#include <QString>

#include <memory>
#include <optional>

class QLockFile;

namespace vardomel {

// One program at a time works on an archive. The first program takes a lock file in the
// archive's data folder and holds it until it ends; a second client or administration
// program on the same archive is refused. A lock left behind by a program that no longer
// runs (a crash) is taken over; when that cannot be done (a full disk), it is named as left
// by a program that is gone, never as in use. A data folder that cannot be written is refused
// as such, whatever lock file lies in it.
class ArchiveLock
{
public:
    enum class Result
    {
        Taken,
        HeldByOther,
        Failed
    };

    explicit ArchiveLock(const QString& dataFolder);
    ~ArchiveLock();
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;

    // Tries once, without waiting. On HeldByOther or Failed, *message (when given) is the
    // text to show the user.
    Result TryLock(QString* message);
    bool IsLocked() const;
    void Unlock();

    QString LockFilePath() const;

private:
    // What the lock file says of the program that wrote it.
    struct Holder
    {
        qint64 pid = 0;
        QString hostName;
        QString programName;
        bool gone = false; // the process ran on this computer and runs no more
    };

    QString HeldByOtherMessage() const;
    QString StaleLockMessage(const Holder& holder, int writeFailure) const;
    int FolderWriteFailure() const;
    std::optional<Holder> LockHolder() const;

    QString dataFolder_;
    std::unique_ptr<QLockFile> lockFile_;
};

} // namespace vardomel
