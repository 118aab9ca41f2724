#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

// Every file below an archive's table folder but the buffer file (scratch between two
// copies, not part of the archive's state), by its path relative to that folder, with its
// bytes.
using DiskState = QMap<QString, QByteArray>;

inline DiskState ReadDiskState(const QString& tableFolder)
{
    DiskState state;
    const QDir root(tableFolder);
    QDirIterator it(tableFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName() == QLatin1String("Buffr.blb"))
            continue;
        QFile file(path);
        state.insert(root.relativeFilePath(path),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
    }
    return state;
}

// Puts the table folder back to a state read before; false when a file cannot be written.
inline bool WriteDiskState(const QString& tableFolder, const DiskState& state)
{
    const QDir root(tableFolder);
    for (const QString& name : ReadDiskState(tableFolder).keys())
        QFile::remove(root.filePath(name));
    for (auto it = state.begin(); it != state.end(); ++it) {
        QFile file(root.filePath(it.key()));
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}
