#include "data/uColumnPositions.h"

#include <QLatin1StringView>

#include <unordered_map>

namespace {

// A remembered position with the table's own name of the column at that time. Holding the
// name keeps its text alive, so while the table still names the column with that very text
// (the same characters at the same address) the position holds, and a table that was
// reloaded or changed its columns is told apart without comparing the names.
struct KnownColumn
{
    int field = -1;
    QString name;
};

using Positions = std::unordered_map<const char*, KnownColumn>;

// The remembered positions of one table; the table read last is kept at hand, since a reader
// reads many columns of one table in a row.
Positions& PositionsOf(const vardomel::Table& table)
{
    thread_local std::unordered_map<const void*, Positions> known;
    thread_local const void* lastTable = nullptr;
    thread_local Positions* lastPositions = nullptr;
    if (lastTable != &table) {
        lastPositions = &known[&table];
        lastTable = &table;
    }
    return *lastPositions;
}

} // namespace

int ColumnPosition(const vardomel::Table& table, const char* column)
{
    Positions& positions = PositionsOf(table);
    const auto& fields = table.Fields();
    if (const auto found = positions.find(column);
        found != positions.end() && found->second.field < int(fields.size()) &&
        fields[found->second.field].name.constData() == found->second.name.constData())
        return found->second.field;
    const int field = table.FieldIndex(QString::fromLatin1(column));
    if (field >= 0)
        positions[column] = {field, fields[field].name};
    return field;
}
