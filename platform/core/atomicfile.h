#pragma once

#include <QByteArray>
#include <QString>

namespace vardomel {

// Replaces a file so that a crash leaves either the old or the new content, never half:
// the bytes go to a temporary file in the same folder, are flushed to disk, and the
// temporary file is renamed over the target. On failure the target is untouched and
// *error (when given) names the file and the cause.
bool WriteFileAtomically(const QString& path, const QByteArray& content, QString* error = nullptr);

} // namespace vardomel
