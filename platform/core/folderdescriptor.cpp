/*
 * Opens folders as descriptors that refuse a symbolic link as the last name, and works through
 * them: a tree is emptied and removed entry by entry relative to its open parent, so a link met
 * inside is removed as a link and never entered. EnsureOwnFolder creates a folder under a parent
 * opened by following links, then checks without following that a real folder stands there. A
 * FolderDescriptor owns its descriptor, closes it when destroyed or moved over, and keeps the
 * errno of a failed open.
 */
#include "platform/core/folderdescriptor.h"

#include "platform/core/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace vardomel {
namespace {

// O_NOFOLLOW makes the open fail when the last name is a link, and O_DIRECTORY when it is anything
// but a folder.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The parent folder and the last name of path (trailing separators dropped).
struct ParentAndName
{
    QString parent;
    QByteArray name;
};

ParentAndName Split(const QString& path)
{
    const QFileInfo info(WithoutTrailingSeparators(path));
    return {info.path(), QFile::encodeName(info.fileName())};
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The names in the folder, read through a copy of its descriptor (closedir closes it).
std::vector<QByteArray> EntryNames(const FolderDescriptor& folder)
{
    std::vector<QByteArray> names;
    // A copy is needed because closedir closes the descriptor fdopendir was given, while folder
    // keeps its own; on any failure the list is empty and nothing is removed.
    const int copy = ::fcntl(folder.Get(), F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return names;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return names;
    }
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (!IsDotOrDotDot(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    return names;
}

void RemoveContents(const FolderDescriptor& folder);

// Removes one entry of folder: a folder with what it holds, anything else (a link above all)
// by its own name. An entry that is swapped for a link meanwhile is not opened (O_NOFOLLOW),
// and is then removed as the link it has become.
void RemoveEntry(const FolderDescriptor& folder, const QByteArray& name)
{
    struct stat info;
    if (::fstatat(folder.Get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISDIR(info.st_mode)) {
        if (const FolderDescriptor child(folder, name); child.IsOpen())
            RemoveContents(child);
        // ENOTDIR means the entry was swapped for something that is not a folder after fstatat, so
        // it is unlinked by its name below; any other failure, such as a folder not emptied, is
        // left as it is.
        if (::unlinkat(folder.Get(), name.constData(), AT_REMOVEDIR) == 0 || errno != ENOTDIR)
            return;
    }
    ::unlinkat(folder.Get(), name.constData(), 0);
}

void RemoveContents(const FolderDescriptor& folder)
{
    for (const QByteArray& name : EntryNames(folder))
        RemoveEntry(folder, name);
}

} // namespace

FolderDescriptor::FolderDescriptor(const QString& path)
{
    fd_ = ::open(QFile::encodeName(WithoutTrailingSeparators(path)).constData(), kFolderFlags);
    // error_ is 0 after a successful open, otherwise the errno of the open.
    error_ = fd_ < 0 ? errno : 0;
}

FolderDescriptor FolderDescriptor::Following(const QString& path)
{
    FolderDescriptor folder;
    // Without O_NOFOLLOW, a link in any place is followed: only parents are opened this way.
    folder.fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folder.error_ = folder.fd_ < 0 ? errno : 0;
    return folder;
}

FolderDescriptor::FolderDescriptor(const FolderDescriptor& parent, const QByteArray& name)
{
    fd_ = parent.IsOpen() ? ::openat(parent.Get(), name.constData(), kFolderFlags) : -1;
    // When parent itself failed to open, its error is passed on, so the first failure is the one
    // reported.
    error_ = fd_ >= 0 ? 0 : parent.IsOpen() ? errno : parent.Error();
}

FolderDescriptor::~FolderDescriptor()
{
    Close();
}

FolderDescriptor::FolderDescriptor(FolderDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_)
{
}

FolderDescriptor& FolderDescriptor::operator=(FolderDescriptor&& other) noexcept
{
    // Without this check, a move onto itself would close the descriptor it is about to take.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
    }
    return *this;
}

void FolderDescriptor::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Setting -1 keeps a later Close or the destructor from closing a descriptor number reused
    // meanwhile.
    fd_ = -1;
}

QString WithoutTrailingSeparators(QString path)
{
    // The size check keeps "/" whole; "a//" becomes "a".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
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

bool EnsureOwnFolder(const QString& path, QString* error)
{
    const ParentAndName split = Split(path);
    FolderDescriptor parent = FolderDescriptor::Following(split.parent);
    // A missing parent is made with mkpath, which follows links, and opened again.
    if (parent.Error() == ENOENT && QDir().mkpath(split.parent))
        parent = FolderDescriptor::Following(split.parent);
    int cause = parent.Error();
    struct stat info;
    // EEXIST is accepted: what already stands there is checked next.
    if (cause == 0 && ::mkdirat(parent.Get(), split.name.constData(), 0777) != 0 && errno != EEXIST)
        cause = errno;
    // Not following, a link to a folder is seen as the link, and reported as one.
    const bool present = cause == 0 && ::fstatat(parent.Get(), split.name.constData(), &info,
                                                 AT_SYMLINK_NOFOLLOW) == 0;
    if (cause == 0 && !present)
        cause = errno;
    if (present && S_ISDIR(info.st_mode))
        return true;
    if (error) {
        if (present)
            *error =
                S_ISLNK(info.st_mode) ? LinkInPlaceOfFolderMessage(path) : NotAFolderMessage(path);
        else
            *error = QStringLiteral("Cannot create the folder \"%1\": %2")
                         .arg(WithoutTrailingSeparators(path), SystemReason(cause));
    }
    return false;
}

void RemoveOwnFolderTree(const QString& path)
{
    const ParentAndName split = Split(path);
    // QFileInfo gives an empty name for "/", so the root stops here too.
    if (split.name.isEmpty() || split.name == "." || split.name == "..")
        return; // never the root, the current folder or a parent by accident
    const FolderDescriptor parent = FolderDescriptor::Following(split.parent);
    // Opened without following, so a link in the last place fails to open and is not emptied.
    const FolderDescriptor folder(parent, split.name);
    if (!folder.IsOpen())
        return; // missing, or a link: its target is not the archive's to empty
    RemoveContents(folder);
    ::unlinkat(parent.Get(), split.name.constData(), AT_REMOVEDIR);
}

} // namespace vardomel
