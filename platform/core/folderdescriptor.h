#pragma once

#include <QByteArray>
#include <QString>

namespace vardomel {

// An open folder of the archive, worked in by name (openat, mkdirat, unlinkat) so that a
// symbolic link put in place of one of its entries, or of the folder itself once it is open,
// is never followed. The folder is opened with O_DIRECTORY | O_NOFOLLOW: a link as its last
// name is refused (a trailing separator is dropped first, since "link/" would follow it).
class FolderDescriptor
{
public:
    FolderDescriptor() = default;
    // Opens the folder at path.
    explicit FolderDescriptor(const QString& path);
    // Opens the folder at path following links on the way, its last name included: for the
    // folders the caller chose (the archive home), never for the archive's own.
    static FolderDescriptor Following(const QString& path);
    // Opens the entry name of parent.
    FolderDescriptor(const FolderDescriptor& parent, const QByteArray& name);
    ~FolderDescriptor();
    FolderDescriptor(FolderDescriptor&& other) noexcept;
    FolderDescriptor& operator=(FolderDescriptor&& other) noexcept;
    FolderDescriptor(const FolderDescriptor&) = delete;
    FolderDescriptor& operator=(const FolderDescriptor&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Get() const { return fd_; }
    // The errno of a failed open (ELOOP or ENOTDIR for a link); 0 when open.
    int Error() const { return error_; }

private:
    void Close();

    int fd_ = -1;
    int error_ = 0;
};

// path without its trailing separators ("/" stays "/").
QString WithoutTrailingSeparators(QString path);

// Creates the folder at path when it is missing, without following a link as its last name
// (missing parents are made as the caller names them, links and all). False with *error naming the
// folder when it cannot be made, or when a symbolic link or anything else but a folder is in its
// place.
bool EnsureOwnFolder(const QString& path, QString* error = nullptr);

// Deletes the folder at path with everything in it, going down the tree through folder
// descriptors: a symbolic link found inside is removed as a link and its target is left
// alone, and a link at path itself is left in place with its target untouched. What cannot
// be removed stays; nothing is reported.
void RemoveOwnFolderTree(const QString& path);

// The text that refuses a symbolic link where a folder of the archive belongs, and that for
// anything else in its place.
QString LinkInPlaceOfFolderMessage(const QString& path);
QString NotAFolderMessage(const QString& path);

} // namespace vardomel
