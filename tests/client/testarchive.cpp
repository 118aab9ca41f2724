/*
 * Builds archive files and folder trees on disk for client tests, and lists a tree for comparison.
 * WriteEmptyArchive saves one empty table file per schema table under DBfiles in a home folder,
 * leaving out any names in skip. WriteOutsideFolder lays down unrelated files and a nested folder.
 * TreeListing maps each entry below a folder to text, so a test can compare a tree before and
 * after an operation.
 */
#include "testarchive.h"

#include "data/uTableSchema.h"
#include "platform/dataset/table.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace testarchive {

QStringList TableFileNames()
{
    QStringList names;
    for (const QString& table : TableSchema::TableNames())
        names << table + QStringLiteral(".xml");
    return names;
}

bool WriteEmptyArchive(const QString& home, const QStringList& skip)
{
    const QDir dataFolder(QDir(home).filePath(QStringLiteral("DBfiles")));
    // mkpath with "." creates DBfiles and any missing parents, and it also succeeds when the
    // folder already exists.
    if (!dataFolder.mkpath(QStringLiteral(".")))
        return false;
    for (const QString& table : TableSchema::TableNames()) {
        const QString fileName = table + QStringLiteral(".xml");
        // skip holds full file names with the extension, such as "FOLDERS.xml", so a test can
        // leave a table file out.
        if (skip.contains(fileName))
            continue;
        vardomel::Table empty(TableSchema::FieldDefs(table));
        QString error;
        if (!empty.SaveToFile(dataFolder.filePath(fileName), &error))
            return false;
    }
    return true;
}

bool WriteOutsideFolder(const QString& folder)
{
    if (!QDir().mkpath(QDir(folder).filePath(QStringLiteral("inner"))))
        return false;
    for (const char* name : {"notes.txt", ".hidden", "FOLDERS.xml.a8Xk2Q", "DNT1.blb.a1B2c3",
                             "DNT2.blb", "inner/deep.txt"}) {
        QFile file(QDir(folder).filePath(QLatin1String(name)));
        // Each file's content names the file, so no two files hash alike.
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray("kept: ") + name) < 0)
            return false;
    }
    return true;
}

QMap<QString, QString> TreeListing(const QString& folder)
{
    QMap<QString, QString> listing;
    const QDir root(folder);
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        QString what;
        if (entry.isSymLink()) {
            what = QStringLiteral("link to ") + entry.symLinkTarget();
        } else if (entry.isDir()) {
            what = QStringLiteral("folder");
        } else {
            QFile file(entry.filePath());
            // A file that can't be opened is hashed as the literal text "unreadable" instead of
            // failing the listing.
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : "unreadable";
            // Permissions in hex and a SHA-256 of the content, so a change to either mode or bytes
            // changes the entry; links are recorded by target and not read.
            what = QString::number(int(entry.permissions()), 16) + QLatin1Char(' ') +
                   QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        }
        // Keys are relative to the listed folder, so listings of equal trees at different places
        // compare equal.
        listing.insert(root.relativeFilePath(entry.filePath()), what);
    }
    return listing;
}

} // namespace testarchive
