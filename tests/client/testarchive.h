#pragma once

#include <QString>
#include <QStringList>

namespace testarchive {

// The sixteen table file names.
QStringList TableFileNames();

// Writes an archive home with DBfiles/ holding every table file, empty, with its full
// column definitions; the files named in skip are left out. Returns false on any failure.
bool WriteEmptyArchive(const QString& home, const QStringList& skip = {});

} // namespace testarchive
