#include "writersfixture.h"

#include "platform/dataset/table.h"

#include <QFile>

using vardomel::FieldType;
using vardomel::Table;

namespace {
const QByteArray kMarker = "not saved";
}

qint64 Ms(vardomel::TDateTime value)
{
    return vardomel::DateTimeToMilliseconds(value);
}

void WritersTest::Load()
{
    pack.reset();
    files = std::make_unique<TdmFiles>(archive.ProgramFolder());
    QString error;
    ASSERT_TRUE(files->DataModuleCreate(&error)) << error.toStdString();
    pack = std::make_unique<TDbpack>(*files);
}

std::vector<QVariantMap> WritersTest::DiskRows(const QString& tableName) const
{
    Table table;
    QString error;
    EXPECT_TRUE(table.LoadFromFile(archive.TablePath(tableName), &error)) << error.toStdString();
    std::vector<QVariantMap> rows;
    for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
         slot = table.NextLiveSlot(slot + 1)) {
        QVariantMap row;
        for (int field = 0; field < table.Fields().size(); ++field) {
            const auto& def = table.Fields()[field];
            if (table.IsNull(slot, field)) {
                row.insert(def.name, QVariant());
                continue;
            }
            switch (def.type) {
            case FieldType::Integer:
                row.insert(def.name, table.AsInteger(slot, field));
                break;
            case FieldType::Float:
                row.insert(def.name, table.AsFloat(slot, field));
                break;
            case FieldType::Date:
            case FieldType::DateTime:
                row.insert(def.name, Ms(table.AsDateTime(slot, field)));
                break;
            case FieldType::Text:
                row.insert(def.name, table.AsText(slot, field));
                break;
            case FieldType::Boolean:
                row.insert(def.name, table.AsBoolean(slot, field));
                break;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

QVariantMap WritersTest::DiskRow(const QString& table, const QString& idColumn, int id) const
{
    for (const QVariantMap& row : DiskRows(table)) {
        if (row.value(idColumn).isValid() && row.value(idColumn).toInt() == id)
            return row;
    }
    return {};
}

std::vector<int> WritersTest::DiskIds(const QString& table, const QString& idColumn) const
{
    std::vector<int> ids;
    for (const QVariantMap& row : DiskRows(table))
        ids.push_back(row.value(idColumn).toInt());
    return ids;
}

void WritersTest::MarkFile(const QString& table) const
{
    QFile file(archive.TablePath(table));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(kMarker);
}

bool WritersTest::FileStillMarked(const QString& table) const
{
    QFile file(archive.TablePath(table));
    return file.open(QIODevice::ReadOnly) && file.readAll() == kMarker;
}

void ExpectColumns(const QVariantMap& row, const QVariantMap& expected)
{
    ASSERT_FALSE(row.isEmpty()) << "no such row";
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        EXPECT_EQ(row.value(it.key()), it.value())
            << it.key().toStdString() << ": " << row.value(it.key()).toString().toStdString()
            << " instead of " << it.value().toString().toStdString();
    }
}
