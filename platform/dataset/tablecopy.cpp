/*
 * Saves and loads tables whose column names may hold characters that cannot stand in an XML name.
 * On save, WithEncodedNames builds a copy in which each such name is spelled with "_xHHHH_"
 * escapes and its own name is prepended as a kept "fieldname" attribute; CopyRows fills the copy.
 * On load, that attribute is found case-insensitively, removed, and its value becomes the column's
 * name again, in a new table filled the same way. A table needing no renaming is saved or returned
 * itself, with no copy.
 */
#include "platform/dataset/tablecopy.h"

#include <algorithm>

namespace vardomel {

namespace {

const QString kFieldNameAttribute = QStringLiteral("fieldname");

// A first character must be an ASCII letter or '_'; later ones may also be digits, '.' or '-'.
// Every other character, non-ASCII letters included, is not plain.
bool IsPlainNameCharacter(QChar c, bool first)
{
    const char16_t u = c.unicode();
    const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
    return first ? letter : letter || (u >= '0' && u <= '9') || u == '.' || u == '-';
}

bool IsPlainName(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (!IsPlainNameCharacter(name[i], i == 0))
            return false;
    // An empty name is not plain, so it is always given the fieldname attribute.
    return !name.isEmpty();
}

// Each character that cannot stand in an XML name becomes "_xHHHH_".
QString EncodedName(const QString& name)
{
    QString encoded;
    // For example "a b" becomes "a_x0020_b", and "1x" becomes "_x0031_x" because a digit cannot
    // come first.
    for (qsizetype i = 0; i < name.size(); ++i)
        encoded += IsPlainNameCharacter(name[i], i == 0)
                       ? QString(name[i])
                       : QStringLiteral("_x%1_").arg(QString::number(name[i].unicode(), 16)
                                                         .toUpper()
                                                         .rightJustified(4, QLatin1Char('0')));
    return encoded;
}

} // namespace

// The value is read and written through the source column's type; a null cell stays null. SetText
// cuts text to the target column's width.
void CopyCell(const Table& source, int slot, int field, Table& target, int row, int targetField)
{
    if (source.IsNull(slot, field)) {
        target.SetNull(row, targetField);
        return;
    }
    switch (source.Fields()[field].type) {
    case FieldType::Integer:
        target.SetInteger(row, targetField, source.AsInteger(slot, field));
        break;
    case FieldType::Float:
        target.SetFloat(row, targetField, source.AsFloat(slot, field));
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        target.SetDateTime(row, targetField, source.AsDateTime(slot, field));
        break;
    case FieldType::Boolean:
        target.SetBoolean(row, targetField, source.AsBoolean(slot, field));
        break;
    case FieldType::Text:
        target.SetText(row, targetField, source.AsText(slot, field));
        break;
    }
}

void CopyRows(const Table& source, Table& target)
{
    const int fields = int(source.Fields().size());
    // Only live slots are visited, so the target gets its rows in order with no deleted slots
    // between them.
    for (int slot = source.NextLiveSlot(0); slot < source.SlotCount();
         slot = source.NextLiveSlot(slot + 1)) {
        const int row = target.AppendRow();
        for (int field = 0; field < fields; ++field)
            CopyCell(source, slot, field, target, row, field);
    }
}

namespace {

// A copy of table with its columns' own names kept aside; null when every name is plain.
std::unique_ptr<Table> WithEncodedNames(const Table& table)
{
    const QVector<FieldDef>& fields = table.Fields();
    if (std::all_of(fields.begin(), fields.end(),
                    [](const FieldDef& f) { return IsPlainName(f.name); }))
        return nullptr;
    QVector<FieldDef> encoded = fields;
    for (FieldDef& field : encoded) {
        if (IsPlainName(field.name))
            continue;
        // Prepended, the attribute is written ahead of the column's other kept attributes.
        field.kept.attributes.prepend({kFieldNameAttribute, field.name});
        field.name = EncodedName(field.name);
    }
    auto packet = std::make_unique<Table>(encoded);
    CopyRows(table, *packet);
    return packet;
}

} // namespace

bool SaveTableWithFieldNames(const Table& table, const QString& path, QString* error)
{
    const std::unique_ptr<Table> encoded = WithEncodedNames(table);
    return (encoded ? *encoded : table).SaveToFile(path, error);
}

QByteArray PacketWithFieldNames(const Table& table)
{
    const std::unique_ptr<Table> encoded = WithEncodedNames(table);
    return (encoded ? *encoded : table).SaveToBytes();
}

std::unique_ptr<Table> LoadTableWithFieldNames(const QString& path, QString* error)
{
    auto table = std::make_unique<Table>();
    if (!table->LoadFromFile(path, error))
        return nullptr;
    QVector<FieldDef> named = table->Fields();
    bool renamed = false;
    for (FieldDef& field : named) {
        auto& attributes = field.kept.attributes;
        // Only the first fieldname attribute of a column is used and removed; the loop then stops.
        for (qsizetype i = 0; i < attributes.size(); ++i)
            if (attributes[i].first.compare(kFieldNameAttribute, Qt::CaseInsensitive) == 0) {
                field.name = attributes[i].second;
                attributes.removeAt(i);
                renamed = true;
                break;
            }
    }
    // With no attribute found, the loaded table is returned as read, without copying its rows.
    if (!renamed)
        return table;
    auto result = std::make_unique<Table>(named);
    CopyRows(*table, *result);
    return result;
}

} // namespace vardomel
