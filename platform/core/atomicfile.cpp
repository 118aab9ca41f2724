#include "platform/core/atomicfile.h"

#include <QSaveFile>

namespace vardomel {

bool WriteFileAtomically(const QString& path, const QByteArray& content, QString* error)
{
    // QSaveFile writes a temporary file beside the target, fsyncs it on commit and renames
    // it into place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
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
