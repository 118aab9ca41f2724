#include "platform/core/atomicfile.h"

#include <QSaveFile>

namespace vardomel {

bool WriteFileAtomically(const QString& path, const QByteArray& content, QString* error)
{
    // QSaveFile writes a temporary file beside the target, fsyncs it on commit and renames
    // it into place. Unbuffered, so a short write (disk full, file size limit) shows in the
    // count written instead of being lost in a buffer that commit() then calls a success.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    if (file.write(content) != content.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace vardomel
