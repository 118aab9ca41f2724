#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace testarchive {

// The sixteen table file names.
QStringList TableFileNames();

// Writes an archive home with DBfiles/ holding every table file, empty, with its full
// column definitions; the files named in skip are left out. Returns false on any failure.
bool WriteEmptyArchive(const QString& home, const QStringList& skip = {});

// Writes a folder that lies outside any archive and must never be touched: plain files, a
// hidden one, files named like a commit's temporary files and body files, and a folder
// below. Returns false on any failure.
bool WriteOutsideFolder(const QString& folder);

// Everything below folder, never following a link, by path relative to folder: a file's
// permissions and a hash of its bytes, "folder" for a folder, a link's target.
QMap<QString, QString> TreeListing(const QString& folder);

} // namespace testarchive
