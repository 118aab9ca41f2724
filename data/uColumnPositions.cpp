#include "data/uColumnPositions.h"

#include <array>
#include <cstdint>
#include <functional>

namespace {

// A remembered position with the table's own name of the column at that time. Holding the
// name keeps its text alive, so while the table still names the column with that very text
// (the same characters at the same address) the position holds, and a table that was
// reloaded or changed its columns is told apart without comparing the names.
struct KnownColumn
{
    const void* table = nullptr;
    const char* column = nullptr;
    int field = -1;
    QString name;
};

// A small cache with one place per (table, name) hash: a reader reads the same dozen columns
// of a table row after row, and two pairs that share a place only cost a fresh lookup.
constexpr std::size_t kPlaces = 512;

KnownColumn& PlaceOf(const void* table, const char* column)
{
    thread_local std::array<KnownColumn, kPlaces> known;
    const std::size_t hash = std::hash<const void*>{}(table)*31 ^ std::hash<const void*>{}(column);
    return known[(hash ^ (hash >> 9)) % kPlaces];
}

} // namespace

int ColumnPosition(const vardomel::Table& table, const char* column)
{
    KnownColumn& place = PlaceOf(&table, column);
    const auto& fields = table.Fields();
    if (place.table == &table && place.column == column && place.field < int(fields.size()) &&
        fields[place.field].name.constData() == place.name.constData())
        return place.field;
    const int field = table.FieldIndex(QString::fromLatin1(column));
    if (field >= 0)
        place = {&table, column, field, fields[field].name};
    return field;
}
