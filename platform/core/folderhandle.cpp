/*
 * Works in the archive's folders through open descriptors rather than paths, so that a symbolic
 * link put in place of a folder or one of its entries is never followed. FolderHandle owns one
 * folder descriptor and runs each file operation relative to it. TemporaryFileIn builds a
 * replacement file beside its target in such a folder and renames it over the target, and
 * WriteFileIn chains its steps in order: Create, Write, Finish, PutInPlace, then Sync. FolderSet
 * opens a root and its direct subfolders once each, caches them by the paths asked for, and sends
 * each file path to the handle of its folder.
 */
#include "platform/core/folderhandle.h"

#include "platform/core/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace vardomel {
namespace {

// O_NOFOLLOW refuses a link as the last name (ELOOP) and O_DIRECTORY refuses anything else but a
// folder (ENOTDIR). Following() clears only O_NOFOLLOW.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

// The result is name, a dot and six characters, e.g. "data" gives "data." and six more.
// bounded(62) picks an index from 0 to 61, which are the letters before the terminating NUL.
QString TemporaryNameFor(const QString& name)
{
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString temporary = name + QLatin1Char('.');
    for (int i = 0; i < 6; ++i)
        temporary += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
    return temporary;
}

// Only trailing slashes go: "a//" gives "a", "//" gives "/", and "/" stays.
QString WithoutTrailingSeparators(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// When the open fails, fd_ stays -1 and errno holds the cause; the handle itself keeps no error.
FolderHandle::FolderHandle(const QString& path) : path_(WithoutTrailingSeparators(path))
{
    fd_ = ::open(QFile::encodeName(path_).constData(), kFolderFlags);
}

QString LinkInPlaceOfFolderMessage(const QString& path)
{
    return QStringLiteral("\"%1\" is a symbolic link where a folder of the archive belongs: "
                          "nothing was changed")
        .arg(WithoutTrailingSeparators(path));
}

QString NotAFolderMessage(const QString& path)
{
    return QStringLiteral("\"%1\" is not a folder: nothing was changed")
        .arg(WithoutTrailingSeparators(path));
}

// The trimmed path is both opened and kept, so FilePath() joins names to it with no doubled slash.
FolderHandle FolderHandle::Following(const QString& path)
{
    const QString trimmed = WithoutTrailingSeparators(path);
    return FolderHandle(trimmed,
                        ::open(QFile::encodeName(trimmed).constData(), kFolderFlags & ~O_NOFOLLOW));
}

FolderHandle::~FolderHandle()
{
    // A moved-from handle has fd_ -1 and closes nothing.
    if (fd_ >= 0)
        ::close(fd_);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1))
{
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

QString FolderHandle::FilePath(const QString& name) const
{
    // The root already ends in a slash: "/" and "x" give "/x", and "/a" and "x" give "/a/x".
    return path_ == QLatin1String("/") ? path_ + name : path_ + QLatin1Char('/') + name;
}

QByteArray FolderHandle::Encoded(const QString& name) const
{
    return QFile::encodeName(name);
}

FolderHandle FolderHandle::OpenFolder(const QString& name) const
{
    const QString trimmed = WithoutTrailingSeparators(name);
    // A closed handle sets EBADF itself, so the returned handle is not open and errno is set
    // either way. Its path is still the joined one, for error text.
    const int fd =
        fd_ < 0 ? (errno = EBADF, -1) : ::openat(fd_, Encoded(trimmed).constData(), kFolderFlags);
    return FolderHandle(FilePath(trimmed), fd);
}

int FolderHandle::OpenFile(const QString& name, int flags, mode_t mode) const
{
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    // O_NOFOLLOW is always added, so no caller can open a file through a link in its place.
    return ::openat(fd_, Encoded(name).constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool FolderHandle::Stat(const QString& name, struct stat* info) const
{
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    // AT_SYMLINK_NOFOLLOW reports a link as a link (S_ISLNK), never its target.
    return ::fstatat(fd_, Encoded(name).constData(), info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool FolderHandle::Exists(const QString& name) const
{
    struct stat info;
    return Stat(name, &info);
}

bool FolderHandle::IsRegularFile(const QString& name) const
{
    struct stat info;
    return Stat(name, &info) && S_ISREG(info.st_mode);
}

QStringList FolderHandle::Names() const
{
    QStringList names;
    // A second descriptor of the same folder is opened because fdopendir takes ownership of it and
    // closedir closes it. Reading through fd_ would move its offset and closedir would close fd_.
    const int fd = fd_ < 0 ? -1 : ::openat(fd_, ".", kFolderFlags);
    DIR* folder = fd < 0 ? nullptr : ::fdopendir(fd);
    if (folder == nullptr) {
        // fdopendir failed, so the descriptor is still ours to close.
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(folder);
    return names;
}

bool FolderHandle::Rename(const QString& from, const FolderHandle& target, const QString& to) const
{
    const QByteArray toPath = QFile::encodeName(target.FilePath(to));
    // The fault seam is asked first, with the target's full path. When it refuses, nothing is
    // renamed and false is returned, even on a closed handle.
    if (!MayRunFileStep(FileStep::Rename, toPath))
        return false;
    if (fd_ < 0 || target.fd_ < 0) {
        errno = EBADF;
        return false;
    }
    if (::renameat(fd_, Encoded(from).constData(), target.fd_, Encoded(to).constData()) != 0)
        return false;
    // The call is reported only after the rename succeeded, with the source's full path and the
    // target's.
    ReportFileCall(FileCall::Rename, QFile::encodeName(FilePath(from)), toPath);
    return true;
}

bool FolderHandle::Remove(const QString& name) const
{
    const QByteArray path = QFile::encodeName(FilePath(name));
    if (!MayRunFileStep(FileStep::Remove, path))
        return false;
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    // Flags 0 removes a file or a link, never a folder; a link is removed itself and its target is
    // left alone.
    if (::unlinkat(fd_, Encoded(name).constData(), 0) != 0)
        return false;
    ReportFileCall(FileCall::Remove, path);
    return true;
}

bool FolderHandle::Link(const QString& from, const QString& to) const
{
    const QByteArray target = QFile::encodeName(FilePath(to));
    if (!MayRunFileStep(FileStep::Link, target))
        return false;
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    // Both names are in this folder. Flags 0 means a symbolic link at from is linked as the link
    // itself.
    if (::linkat(fd_, Encoded(from).constData(), fd_, Encoded(to).constData(), 0) != 0)
        return false;
    ReportFileCall(FileCall::Link, QFile::encodeName(FilePath(from)), target);
    return true;
}

bool FolderHandle::Discard(const QString& name) const
{
    // The seam is skipped so clean-up runs after an injected fault. A name already missing counts
    // as gone (ENOENT gives true), and a closed handle always gives false. Only an actual removal
    // is reported.
    if (fd_ < 0 || ::unlinkat(fd_, Encoded(name).constData(), 0) != 0)
        return fd_ >= 0 && errno == ENOENT;
    ReportFileCall(FileCall::Remove, QFile::encodeName(FilePath(name)));
    return true;
}

bool FolderHandle::DiscardFolder(const QString& name) const
{
    // AT_REMOVEDIR removes only an empty folder; nothing is reported.
    return fd_ >= 0 &&
           (::unlinkat(fd_, Encoded(name).constData(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

bool FolderHandle::Sync() const
{
    const QByteArray path = QFile::encodeName(path_);
    // When the seam refuses, fsync is skipped and the failed flush is still reported.
    bool synced = MayRunFileStep(FileStep::FolderSync, path);
    if (synced && fd_ < 0) {
        errno = EBADF;
        return false;
    }
    synced = synced && ::fsync(fd_) == 0;
    // errno is saved across the report and set back, so the caller sees the errno left after the
    // flush step.
    const int cause = errno;
    ReportFileCall(synced ? FileCall::FlushFolder : FileCall::FlushFolderFailed, path);
    errno = cause;
    return synced;
}

bool FolderHandle::SyncFileSystem() const
{
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    // syncfs flushes the whole file system holding the folder. It bypasses the fault seam and is
    // reported only on success.
    if (::syncfs(fd_) != 0)
        return false;
    ReportFileCall(FileCall::FlushFileSystem, QFile::encodeName(path_));
    return true;
}

QString FolderHandle::ProblemText(const QString& path, int errorNumber)
{
    struct stat info;
    // The path is looked at again after the failed open, not following a link, to tell a link or a
    // file from other causes. The given errno is used only when the entry is a folder or cannot be
    // looked at.
    const bool known = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    if (known && S_ISLNK(info.st_mode))
        return LinkInPlaceOfFolderMessage(path);
    if (known && !S_ISDIR(info.st_mode))
        return NotAFolderMessage(path);
    return QStringLiteral("Cannot read the folder \"%1\": %2").arg(path, SystemReason(errorNumber));
}

TemporaryFileIn::TemporaryFileIn(const FolderHandle& folder, QString name)
    : folder_(folder), name_(std::move(name))
{
}

TemporaryFileIn::~TemporaryFileIn()
{
    // A temporary that was neither put in place nor taken is still named in temporary_ and is
    // removed here.
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.isEmpty())
        folder_.Discard(temporary_);
}

bool TemporaryFileIn::Create()
{
    constexpr int kAttempts = 100;
    // Up to 100 random names are tried. EEXIST means the name is taken and another is tried; any
    // other error stops at once.
    for (int attempt = 0; attempt < kAttempts && fd_ < 0; ++attempt) {
        const QString candidate = TemporaryNameFor(name_);
        fd_ = folder_.OpenFile(candidate, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd_ < 0 && errno != EEXIST)
            return false;
        if (fd_ >= 0)
            temporary_ = candidate;
    }
    if (fd_ < 0)
        return false;
    // fchmod sets the mode directly, because the 0600 given at creation is only a starting point.
    // A regular file being replaced gives its permission bits, e.g. 0640 stays 0640; a missing
    // name or a non-file gives 0644.
    ReportFileCall(FileCall::Create, QFile::encodeName(Path()));
    // The new file takes the old one's permissions; a new file gets the usual ones.
    struct stat old;
    ::fchmod(fd_, folder_.Stat(name_, &old) && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0644);
    return true;
}

bool TemporaryFileIn::LinkTo(const FolderHandle& source, const QString& sourceName,
                             const struct stat& expected)
{
    const QByteArray from = QFile::encodeName(sourceName);
    constexpr int kAttempts = 100;
    // The seam is asked before each attempt, with the candidate's full path.
    for (int attempt = 0; attempt < kAttempts && temporary_.isEmpty(); ++attempt) {
        const QString candidate = TemporaryNameFor(name_);
        const QByteArray to = QFile::encodeName(candidate);
        if (!MayRunFileStep(FileStep::Link, QFile::encodeName(folder_.FilePath(candidate))))
            return false;
        // Flags 0: a symbolic link in the source's place is linked itself, never followed, and
        // then refused below.
        if (::linkat(source.Descriptor(), from.constData(), folder_.Descriptor(), to.constData(),
                     0) == 0)
            temporary_ = candidate;
        else if (errno != EEXIST)
            return false;
    }
    if (temporary_.isEmpty())
        return false;
    struct stat linked;
    // Checking the new name's device and inode against expected catches a file put in the source's
    // place between the caller's check and the link. Such a name is removed, and EAGAIN tells the
    // caller to look again.
    if (!folder_.Stat(temporary_, &linked) || !S_ISREG(linked.st_mode) ||
        linked.st_ino != expected.st_ino || linked.st_dev != expected.st_dev) {
        folder_.Discard(std::exchange(temporary_, {}));
        errno = EAGAIN;
        return false;
    }
    ReportFileCall(FileCall::Link, QFile::encodeName(source.FilePath(sourceName)),
                   QFile::encodeName(Path()));
    return true;
}

bool TemporaryFileIn::Write(const char* data, qsizetype size)
{
    const QByteArray path = QFile::encodeName(Path());
    // When the seam refuses or WriteWhole fails, nothing is reported.
    if (!MayRunFileStep(FileStep::Write, path) || !WriteWhole(fd_, data, size))
        return false;
    ReportFileCall(FileCall::Write, path);
    return true;
}

bool TemporaryFileIn::Finish(Flush flush)
{
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    if (flush == Flush::ToDisk) {
        const QByteArray path = QFile::encodeName(Path());
        // fdatasync forces the content to the disk before the rename. Without it, a crash after
        // the rename could leave the new name with content that never reached the disk.
        if (!MayRunFileStep(FileStep::Flush, path) || ::fdatasync(fd_) != 0)
            return false;
        ReportFileCall(FileCall::FlushData, path);
    }
    // std::exchange sets fd_ to -1 even when close fails, so the destructor never closes the
    // descriptor again.
    return ::close(std::exchange(fd_, -1)) == 0;
}

bool TemporaryFileIn::PutInPlace()
{
    if (!folder_.Rename(temporary_, folder_, name_)) {
        // errno is kept across Discard, so the caller sees why the rename failed.
        const int cause = errno;
        folder_.Discard(std::exchange(temporary_, {}));
        errno = cause;
        return false;
    }
    temporary_.clear();
    return true;
}

QString TemporaryFileIn::Take()
{
    const QString path = Path();
    // Clearing the name keeps the destructor from removing the file, which is now the caller's.
    temporary_.clear();
    return path;
}

bool WriteFileIn(const FolderHandle& folder, const QString& name, const QByteArray& content,
                 QString* error, FolderSync folderSync)
{
    // The lambda reads errno when it runs, so each failed step reports its own cause.
    const auto fail = [&](const char* what) {
        if (error)
            *error = FileErrorText(QString::fromLatin1(what), folder.FilePath(name), errno);
        return false;
    };
    TemporaryFileIn file(folder, name);
    if (!file.Create() || !file.Write(content.constData(), content.size()))
        return fail("Cannot write");
    // With FolderSync::WithFileSystem the file is not flushed here. Only FolderSync::Now flushes
    // the folder after the rename.
    const bool flushFile = folderSync != FolderSync::WithFileSystem;
    if (!file.Finish(flushFile ? TemporaryFileIn::Flush::ToDisk
                               : TemporaryFileIn::Flush::WithoutFlush))
        return fail("Cannot flush");
    if (!file.PutInPlace())
        return fail("Cannot replace");
    if (folderSync == FolderSync::Now && !folder.Sync())
        return fail("Cannot flush the folder of");
    return true;
}

bool ReadFileIn(const FolderHandle& folder, const QString& name, QByteArray* content)
{
    const int fd = folder.OpenFile(name, O_RDONLY);
    if (fd < 0)
        return false;
    QByteArray bytes;
    char block[1 << 16];
    ssize_t n;
    // A read interrupted by a signal (EINTR) is retried. Any other error leaves the loop with n at
    // -1.
    while ((n = ::read(fd, block, sizeof block)) != 0) {
        if (n > 0)
            bytes.append(block, n);
        else if (errno != EINTR)
            break;
    }
    const int cause = errno;
    ::close(fd);
    errno = cause;
    // n is 0 only at the end of the file, so an error returns false with errno as the read left
    // it, and *content is untouched.
    if (n != 0)
        return false;
    *content = std::move(bytes);
    return true;
}

SplitPath::SplitPath(const QString& path)
{
    // "a" gives "." and "a", "/x" gives "/" and "x", and "a/b/c" gives "a/b" and "c".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        folder = QStringLiteral(".");
        name = path;
        return;
    }
    folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    name = path.mid(slash + 1);
}

FolderSet::FolderSet(QString root) : root_(std::move(root)) {}

const FolderHandle* FolderSet::Folder(const QString& folderPath)
{
    // The cache hit comes first: the paths of a commit repeat, and lookups skip relativeFilePath.
    if (const auto known = byPath_.constFind(folderPath); known != byPath_.cend())
        return known.value();
    const QString relative = QDir(root_).relativeFilePath(folderPath);
    const QString name = relative == QLatin1String(".") ? QString() : relative;
    // Only root or a direct subfolder is served. With root "/r", "/r" gives "", "/r/b" gives "b",
    // and "/r/b/c" gives "b/c", which is refused with EXDEV, as is anything above root.
    if (name.contains(QLatin1Char('/')) || name == QLatin1String("..")) {
        errno = EXDEV;
        return nullptr;
    }
    auto found = open_.find(name);
    if (found == open_.end()) {
        FolderHandle handle;
        if (name.isEmpty()) {
            handle = FolderHandle(root_);
        } else {
            // A subfolder is opened through the root's handle, so a link in the subfolder's place
            // is refused. Root itself is cached on the way under the path root_.
            const FolderHandle* root = Folder(root_);
            if (root == nullptr)
                return nullptr;
            handle = root->OpenFolder(name);
        }
        // A failed open is not cached, so the next request tries again; errno comes from the open.
        if (!handle.IsOpen())
            return nullptr;
        found = open_.emplace(name, std::move(handle)).first;
    }
    // The pointer stays valid because std::map never moves its nodes when others are added.
    byPath_.insert(folderPath, &found->second);
    return &found->second;
}

FolderSet::Located FolderSet::Locate(const QString& path)
{
    SplitPath split(path);
    return {Folder(split.folder), std::move(split.name)};
}

bool FolderSet::OpenAll(const QStringList& folders, QString* error)
{
    for (const QString& folder : folders) {
        // A missing folder (ENOENT) is skipped. The first other failure stops the loop, and its
        // errno picks the message.
        if (Folder(folder) == nullptr && errno != ENOENT) {
            if (error)
                *error = FolderHandle::ProblemText(folder, errno);
            return false;
        }
    }
    return true;
}

bool FolderSet::Exists(const QString& path)
{
    struct stat info;
    return Stat(path, &info);
}

bool FolderSet::IsRegularFile(const QString& path)
{
    struct stat info;
    return Stat(path, &info) && S_ISREG(info.st_mode);
}

bool FolderSet::Stat(const QString& path, struct stat* info)
{
    const auto [folder, name] = Locate(path);
    return folder && folder->Stat(name, info);
}

int FolderSet::OpenFile(const QString& path, int flags, mode_t mode)
{
    const auto [folder, name] = Locate(path);
    return folder ? folder->OpenFile(name, flags, mode) : -1;
}

bool FolderSet::ReadFile(const QString& path, QByteArray* content)
{
    const auto [folder, name] = Locate(path);
    return folder && ReadFileIn(*folder, name, content);
}

bool FolderSet::Rename(const QString& from, const QString& to)
{
    const Located source = Locate(from);
    // The target is looked up only when the source's folder opened, so errno stays the source's on
    // failure.
    const Located target = source.folder ? Locate(to) : Located{};
    return target.folder && source.folder->Rename(source.name, *target.folder, target.name);
}

bool FolderSet::Remove(const QString& path)
{
    const auto [folder, name] = Locate(path);
    return folder && folder->Remove(name);
}

bool FolderSet::Discard(const QString& path)
{
    const auto [folder, name] = Locate(path);
    return folder && folder->Discard(name);
}

bool FolderSet::Sync(const QString& folderPath)
{
    const FolderHandle* folder = Folder(folderPath);
    return folder && folder->Sync();
}

bool FolderSet::SyncFileSystem(const QString& folderPath)
{
    const FolderHandle* folder = Folder(folderPath);
    return folder && folder->SyncFileSystem();
}

QStringList FolderSet::Names(const QString& folderPath)
{
    const FolderHandle* folder = Folder(folderPath);
    return folder ? folder->Names() : QStringList();
}

} // namespace vardomel
