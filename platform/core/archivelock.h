#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace vardomel {

// One program at a time works on an archive. The first program takes a lock file in the
// archive's data folder and holds it until it ends; a second client or administration
// program on the same archive is refused. A lock left behind by a program that no longer
// runs (a crash) is taken over. A data folder that cannot be written is refused as such,
// whatever lock file lies in it.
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
    QString HeldByOtherMessage() const;
    int FolderWriteFailure() const;

    QString dataFolder_;
    std::unique_ptr<QLockFile> lockFile_;
};

} // namespace vardomel
