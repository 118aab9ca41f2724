#include "testarchive.h"

#include "data/uTableSchema.h"
#include "platform/dataset/table.h"

#include <QDir>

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
    if (!dataFolder.mkpath(QStringLiteral(".")))
        return false;
    for (const QString& table : TableSchema::TableNames()) {
        const QString fileName = table + QStringLiteral(".xml");
        if (skip.contains(fileName))
            continue;
        vardomel::Table empty(TableSchema::FieldDefs(table));
        QString error;
        if (!empty.SaveToFile(dataFolder.filePath(fileName), &error))
            return false;
    }
    return true;
}

} // namespace testarchive
