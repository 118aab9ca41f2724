#pragma once

#include "platform/core/atomicfile.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <sys/stat.h>
#include <sys/types.h>

namespace vardomel {

// A folder of the archive, opened once without following a symbolic link (O_DIRECTORY |
// O_NOFOLLOW) and then worked in through its descriptor (openat, renameat, unlinkat, fsync),
// never by path again: a link put in its place after it was opened, or after a check, is never
// followed. Folders below it are opened through it the same way, so a path is followed only up
// to the first folder opened.
//
// Renames, removals and flushes go through the file layer's fault and recording seams, with the
// folder's path and the name joined as the path they report.
class FolderHandle
{
public:
    FolderHandle() = default;
    // Opens the folder at path; a trailing separator is dropped, since the system follows a
    // link named with one. Not open (errno set) when path is missing, a link or not a folder.
    explicit FolderHandle(const QString& path);
    // Opens the folder at path following links, its last name included: for the folders the
    // caller chose (the archive home), never for the archive's own.
    static FolderHandle Following(const QString& path);
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    const QString& Path() const { return path_; }
    QString FilePath(const QString& name) const;

    // The folder `name` inside this one, opened the same way (errno set when not open).
    FolderHandle OpenFolder(const QString& name) const;
    // Opens the file `name` of this folder, never through a link; -1 with errno set on failure.
    int OpenFile(const QString& name, int flags, mode_t mode = 0644) const;
    // What `name` is, not following a link; false with errno set when it cannot be told.
    bool Stat(const QString& name, struct stat* info) const;
    bool Exists(const QString& name) const;
    bool IsRegularFile(const QString& name) const;
    // The names in the folder, "." and ".." left out; empty when it cannot be read.
    QStringList Names() const;

    // Renames `from` of this folder to `to` of folder `target` (this one when it is the same).
    bool Rename(const QString& from, const FolderHandle& target, const QString& to) const;
    bool Remove(const QString& name) const;
    // Makes `to` a second name of the file `from`, both of this folder; a link in from's place
    // is linked itself, never followed. False with errno set (EEXIST when `to` is taken).
    bool Link(const QString& from, const QString& to) const;
    // Removes a file the caller made and no longer wants (a temporary), outside the fault seam
    // so that the clean-up after an injected fault still runs; true when it is gone.
    bool Discard(const QString& name) const;
    // Removes the empty folder `name` of this one, outside the fault seam; true when it is gone.
    bool DiscardFolder(const QString& name) const;
    // Flushes the folder's entries to the disk; false (errno set) when that fails.
    bool Sync() const;
    // Flushes everything written to the file system that holds the folder; false on failure.
    bool SyncFileSystem() const;

    // Why path cannot be opened as a folder of the archive, given the errno of the failure:
    // a link, a file where the folder belongs, or the system's reason.
    static QString ProblemText(const QString& path, int errorNumber);

private:
    FolderHandle(QString path, int fd) : path_(std::move(path)), fd_(fd) {}
    QByteArray Encoded(const QString& name) const;

    QString path_;
    int fd_ = -1;
};

// A name for a new file beside `name`: `name` and six random letters or digits.
QString TemporaryNameFor(const QString& name);

// path without its trailing separators ("/" stays "/"): the system follows a link named with one.
QString WithoutTrailingSeparators(QString path);

// The text that refuses a symbolic link where a folder of the archive belongs, and that for
// anything else in its place.
QString LinkInPlaceOfFolderMessage(const QString& path);
QString NotAFolderMessage(const QString& path);

// A new file written in an open folder to replace the file `name` there as a whole: created
// beside it under a temporary name (openat with O_CREAT | O_EXCL | O_NOFOLLOW), renamed over it
// in the same folder, never through a link. Dropped before it is put in place or taken over,
// the temporary is removed and `name` stays as it was. The folder must outlive it.
class TemporaryFileIn
{
public:
    TemporaryFileIn(const FolderHandle& folder, QString name);
    ~TemporaryFileIn();
    TemporaryFileIn(const TemporaryFileIn&) = delete;
    TemporaryFileIn& operator=(const TemporaryFileIn&) = delete;

    // Creates the temporary; false (errno set) when it cannot be made.
    bool Create();
    // Makes the temporary a second name of the file `sourceName` of `source` (a hard link,
    // never through a symbolic link), which must be the plain file `expected` describes:
    // the copy then shares the file's content, which a later replacement of either name
    // leaves to the other. False (errno set) when no link can be made there, or when another
    // file stands in the source's place (EAGAIN); nothing is left behind then.
    bool LinkTo(const FolderHandle& source, const QString& sourceName, const struct stat& expected);
    int Descriptor() const { return fd_; }
    QString Path() const { return folder_.FilePath(temporary_); }
    // Writes all of data through the fault seam; false (errno set) when that fails.
    bool Write(const char* data, qsizetype size);
    enum class Flush
    {
        ToDisk,
        WithoutFlush
    };
    // Forces what was written to the disk through the fault seam (unless told not to), then
    // closes the file; false (errno set) when either fails.
    bool Finish(Flush flush = Flush::ToDisk);
    // Renames the finished temporary over `name`; false (errno set, the temporary removed)
    // when that fails. Flushing the folder is the caller's next step.
    bool PutInPlace();
    // The temporary's path, now the caller's to put in place or remove.
    QString Take();

private:
    const FolderHandle& folder_;
    QString name_;
    QString temporary_;
    int fd_ = -1;
};

// Replaces the file `name` of the open folder by content, atomically, through the folder's
// descriptor: a crash leaves the old or the new content, and a link in place of the folder
// after it was opened is never followed. False with *error naming the file and the cause.
bool WriteFileIn(const FolderHandle& folder, const QString& name, const QByteArray& content,
                 QString* error = nullptr, FolderSync folderSync = FolderSync::Now);

// Reads the whole file `name` of the open folder, never through a link: false (errno set,
// ENOENT when it is missing) when it cannot be read.
bool ReadFileIn(const FolderHandle& folder, const QString& name, QByteArray* content);

// The folders one commit or start works in: a folder and its direct subfolders, each opened
// once as a FolderHandle (a subfolder through its parent) when first named, and addressed by
// the paths of the files in them. A path outside them is refused (errno EXDEV).
class FolderSet
{
public:
    explicit FolderSet(QString root = {});

    // The open folder at folderPath, or holding path; nullptr with errno set (ENOENT when it is
    // missing) when it cannot be opened as a folder of the archive.
    const FolderHandle* Folder(const QString& folderPath);
    // The open folder holding the file at path (null as Folder gives it), and the file's name.
    struct Located
    {
        const FolderHandle* folder;
        QString name;
    };
    Located Locate(const QString& path);
    // Opens each folder; false with *error naming the first that is a link, not a folder or
    // cannot be read. A folder that does not exist is no fault.
    bool OpenAll(const QStringList& folders, QString* error);

    // As FolderHandle's, for the file at path.
    bool Exists(const QString& path);
    bool IsRegularFile(const QString& path);
    bool Stat(const QString& path, struct stat* info);
    int OpenFile(const QString& path, int flags, mode_t mode = 0644);
    // As ReadFileIn, for the file at path.
    bool ReadFile(const QString& path, QByteArray* content);
    bool Rename(const QString& from, const QString& to);
    bool Remove(const QString& path);
    bool Discard(const QString& path);
    // As FolderHandle's, for the folder at folderPath.
    bool Sync(const QString& folderPath);
    bool SyncFileSystem(const QString& folderPath);
    QStringList Names(const QString& folderPath);

private:
    QString root_;
    std::map<QString, FolderHandle> open_; // by the name below root, "" for root itself
    // The folders opened, by the paths they were asked for: a commit names thousands of files
    // in the same few folders.
    QHash<QString, const FolderHandle*> byPath_;
};

// The folder part and the name of a file's path, as QFileInfo's path() and fileName() give
// them, without the cost of a QFileInfo.
struct SplitPath
{
    explicit SplitPath(const QString& path);
    QString folder;
    QString name;
};

} // namespace vardomel
