#include "tools/mkarchive/archivetables.h"

#include "data/uTableSchema.h"

namespace vardomel::mkarchive {

namespace {

constexpr qint32 kIdStep = 100;
constexpr qint32 kFirstRuleId = 101;

qint32 LargestPositive(const Table& table, int field)
{
    qint32 largest = 0;
    for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
         slot = table.NextLiveSlot(slot + 1)) {
        if (!table.IsNull(slot, field))
            largest = std::max(largest, table.AsInteger(slot, field));
    }
    return largest;
}

} // namespace

ArchiveTables::ArchiveTables()
{
    for (const QString& name : TableSchema::TableNames()) {
        auto table = std::make_unique<Table>(TableSchema::FieldDefs(name));
        for (const QString& column : TableSchema::IndexedColumns(name))
            table->AddIndex(column);
        tables_.emplace(name, std::move(table));
    }
}

QStringList ArchiveTables::TableNames() const
{
    return TableSchema::TableNames();
}

Table& ArchiveTables::Get(const QString& tableName)
{
    const auto found = tables_.find(tableName);
    if (found == tables_.end())
        throw DataSetError(QStringLiteral("Unknown table %1").arg(tableName).toStdString());
    return *found->second;
}

const Table& ArchiveTables::Get(const QString& tableName) const
{
    return const_cast<ArchiveTables*>(this)->Get(tableName);
}

qint32 ArchiveTables::NextId(const QString& tableName, const QString& idColumn) const
{
    const Table& table = Get(tableName);
    const qint32 largest = LargestPositive(table, table.RequireField(idColumn));
    const bool fixedIdsBelow =
        tableName == QLatin1String("FOLDERS") || tableName == QLatin1String("DOCUMENTS");
    const qint32 threshold = fixedIdsBelow ? kIdStep : 0;
    return largest > threshold ? largest + kIdStep : kFirstRuleId;
}

void ArchiveTables::AttachDocumentBody(qint32 documentId, const QByteArray& bytes,
                                       const QString& extension)
{
    RowBuilder(Get(QStringLiteral("TEXTDOCS")))
        .Int(u"TEXTDOCSID", documentId)
        .Int(u"TEXTDOCSIZE", static_cast<qint32>(bytes.size()))
        .Text(u"TEXTEXTENT", StoredExtension(extension));
    blobs_.push_back({DocumentBodyFileName(documentId), bytes});
}

void ArchiveTables::AttachThumbnail(qint32 documentId, const QByteArray& bytes,
                                    const QString& extension)
{
    RowBuilder(Get(QStringLiteral("TXTHUMBS")))
        .Int(u"THMBID", documentId)
        .Int(u"THMBSIZE", static_cast<qint32>(bytes.size()))
        .Text(u"THMBEXTENT", StoredExtension(extension));
    blobs_.push_back({ThumbnailFileName(documentId), bytes});
}

void ArchiveTables::AttachTemplateBody(qint32 templateDocumentId, const QByteArray& bytes,
                                       const QString& extension)
{
    RowBuilder(Get(QStringLiteral("TEMPLBODIES")))
        .Int(u"TMBDID", templateDocumentId)
        .Int(u"TMBDSIZE", static_cast<qint32>(bytes.size()))
        .Text(u"TMBDEXTENT", StoredExtension(extension))
        .Int(u"TMDCID", templateDocumentId);
    blobs_.push_back({QStringLiteral("SHL%1.blb").arg(templateDocumentId), bytes});
}

RowBuilder::RowBuilder(Table& table) : table_(table), slot_(table.AppendRow()) {}

RowBuilder& RowBuilder::Int(QStringView column, qint32 value)
{
    table_.SetInteger(slot_, table_.RequireField(column), value);
    return *this;
}

RowBuilder& RowBuilder::Float(QStringView column, double value)
{
    table_.SetFloat(slot_, table_.RequireField(column), value);
    return *this;
}

RowBuilder& RowBuilder::Text(QStringView column, const QString& value)
{
    table_.SetText(slot_, table_.RequireField(column), value);
    return *this;
}

RowBuilder& RowBuilder::When(QStringView column, TDateTime value)
{
    table_.SetDateTime(slot_, table_.RequireField(column), value);
    return *this;
}

QString DocumentBodyFileName(qint32 documentId)
{
    return QStringLiteral("DNT%1.blb").arg(documentId);
}

QString ThumbnailFileName(qint32 documentId)
{
    return QStringLiteral("THB%1.blb").arg(documentId);
}

QString StoredExtension(const QString& extension)
{
    QString stored = extension.trimmed();
    while (stored.startsWith(QLatin1Char('.')))
        stored.remove(0, 1);
    return stored.toUpper();
}

} // namespace vardomel::mkarchive
