#include "platform/core/ownfolders.h"

#include "platform/core/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace vardomel {
namespace {

// The parent folder and the last name of path (trailing separators dropped).
struct ParentAndName
{
    QString parent;
    QString name;
};

ParentAndName Split(const QString& path)
{
    const QFileInfo info(WithoutTrailingSeparators(path));
    return {info.path(), info.fileName()};
}

void RemoveContents(const FolderHandle& folder);

// Removes one entry of folder: a folder with what it holds, anything else (a link above all)
// by its own name. An entry that is swapped for a link meanwhile is not opened (O_NOFOLLOW),
// and is then removed as the link it has become.
void RemoveEntry(const FolderHandle& folder, const QString& name)
{
    struct stat info;
    if (!folder.Stat(name, &info))
        return;
    if (S_ISDIR(info.st_mode)) {
        if (const FolderHandle child = folder.OpenFolder(name); child.IsOpen())
            RemoveContents(child);
        if (folder.DiscardFolder(name) || errno != ENOTDIR)
            return;
    }
    folder.Discard(name);
}

void RemoveContents(const FolderHandle& folder)
{
    for (const QString& name : folder.Names())
        RemoveEntry(folder, name);
}

} // namespace

FolderHandle OpenOwnFolder(const QString& path, QString* error)
{
    const ParentAndName split = Split(path);
    FolderHandle parent = FolderHandle::Following(split.parent);
    if (!parent.IsOpen() && errno == ENOENT && QDir().mkpath(split.parent))
        parent = FolderHandle::Following(split.parent);
    const bool made =
        parent.IsOpen() &&
        (::mkdirat(parent.Descriptor(), QFile::encodeName(split.name).constData(), 0777) == 0 ||
         errno == EEXIST);
    if (!made) {
        if (error)
            *error = QStringLiteral("Cannot create the folder \"%1\": %2")
                         .arg(WithoutTrailingSeparators(path), SystemReason(errno));
        return {};
    }
    FolderHandle folder = parent.OpenFolder(split.name);
    if (!folder.IsOpen() && error)
        *error = FolderHandle::ProblemText(WithoutTrailingSeparators(path), errno);
    return folder;
}

bool EnsureOwnFolder(const QString& path, QString* error)
{
    return OpenOwnFolder(path, error).IsOpen();
}

bool RemoveOwnFile(const QString& folderPath, const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        errno = EINVAL;
        return false;
    }
    const ParentAndName split = Split(folderPath);
    const FolderHandle folder = FolderHandle::Following(split.parent).OpenFolder(split.name);
    return folder.IsOpen() && folder.Discard(name);
}

bool RemoveOwnFile(const QString& path)
{
    const ParentAndName split = Split(path);
    return RemoveOwnFile(split.parent, split.name);
}

void RemoveOwnFolderTree(const QString& path)
{
    const ParentAndName split = Split(path);
    if (split.name.isEmpty() || split.name == QLatin1String(".") ||
        split.name == QLatin1String(".."))
        return; // never the root, the current folder or a parent by accident
    const FolderHandle parent = FolderHandle::Following(split.parent);
    const FolderHandle folder = parent.OpenFolder(split.name);
    if (!folder.IsOpen())
        return; // missing, or a link: its target is not the archive's to empty
    RemoveContents(folder);
    parent.DiscardFolder(split.name);
}

} // namespace vardomel
