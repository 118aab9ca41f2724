#include "archivefixture.h"

#include "data/uTableSchema.h"
#include "platform/core/writerefusal.h"

#include <QDir>
#include <QFile>

#include <utility>

using vardomel::FieldType;
using vardomel::Table;

bool WriteEmptyArchive(const QString& programFolder, QString* error)
{
    const QString tableFolder = programFolder + QStringLiteral("/DBfiles/");
    if (!QDir().mkpath(tableFolder + QStringLiteral("BLOBs"))) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(tableFolder);
        return false;
    }
    for (const QString& name : TableSchema::TableNames()) {
        Table table(TableSchema::FieldDefs(name));
        if (!table.SaveToFile(tableFolder + name + QStringLiteral(".xml"), error))
            return false;
    }
    return true;
}

TestArchive::TestArchive()
{
    vardomel::WriteRefusal::ResetForTests(); // each test is a program of its own
    valid_ = dir_.isValid() && WriteEmptyArchive(dir_.path());
    for (const QString& name : TableSchema::TableNames())
        tables_[name] = std::make_unique<Table>(TableSchema::FieldDefs(name));
}

void TestArchive::AddRow(const QString& tableName, const QVariantMap& values)
{
    Table& table = *tables_.at(tableName);
    const int slot = table.AppendRow();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int field = table.RequireField(it.key());
        switch (table.Fields()[field].type) {
        case FieldType::Integer:
            table.SetInteger(slot, field, it.value().toInt());
            break;
        case FieldType::Float:
            table.SetFloat(slot, field, it.value().toDouble());
            break;
        case FieldType::Date:
        case FieldType::DateTime:
            table.SetDateTime(slot, field, it.value().toDouble());
            break;
        case FieldType::Text:
            table.SetText(slot, field, it.value().toString());
            break;
        case FieldType::Boolean:
            table.SetBoolean(slot, field, it.value().toBool());
            break;
        }
    }
    if (openBatches_ > 0)
        unsavedTables_.insert(tableName);
    else
        table.SaveToFile(TablePath(tableName), nullptr);
}

TestArchive::Batch::~Batch()
{
    if (--archive_.openBatches_ > 0)
        return;
    for (const QString& tableName : std::exchange(archive_.unsavedTables_, {}))
        archive_.tables_.at(tableName)->SaveToFile(archive_.TablePath(tableName), nullptr);
}

void TestArchive::WriteBlob(const QString& fileName, int size) const
{
    QFile file(BlobFolder() + fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(size, 'x'));
}
