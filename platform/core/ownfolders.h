#pragma once

#include "platform/core/folderhandle.h"

#include <QString>

namespace vardomel {

// Creates the folder at path when it is missing, without following a link as its last name
// (missing parents are made as the caller names them, links and all), and opens it: the
// caller works in it through the handle, so a link put in its place later is never followed.
// Not open, with *error naming the folder, when it cannot be made, or when a symbolic link or
// anything else but a folder is in its place.
FolderHandle OpenOwnFolder(const QString& path, QString* error = nullptr);
// The same, for a caller that only needs the folder to be there.
bool EnsureOwnFolder(const QString& path, QString* error = nullptr);

// Removes the file `name` of the archive's folder at folderPath through that folder opened
// without following a link, as unlinkat does: a name that is not a plain name (a separator,
// "." or ".."), a link or anything but a folder at folderPath, are refused (false, errno set).
// True when the file is gone, missing before included.
bool RemoveOwnFile(const QString& folderPath, const QString& name);
// The same for the file at path, whose folder is the archive's own.
bool RemoveOwnFile(const QString& path);

// Deletes the folder at path with everything in it, going down the tree through folder
// descriptors: a symbolic link found inside is removed as a link and its target is left
// alone, and a link at path itself is left in place with its target untouched. What cannot
// be removed stays; nothing is reported.
void RemoveOwnFolderTree(const QString& path);

} // namespace vardomel
