/*
 * Builds in-memory tables for the grid tests. Field makes a field definition, and
 * MakeDocumentsTable fills a five-field table from tuples. The Column enum names the field
 * positions in declaration order, so tests can use them as column numbers.
 */
#pragma once

#include "platform/dataset/table.h"

#include <QString>

#include <memory>
#include <tuple>
#include <vector>

// Only the name and type are set; every other FieldDef member keeps its default.
inline vardomel::FieldDef Field(const QString& name, vardomel::FieldType type)
{
    vardomel::FieldDef field;
    field.name = name;
    field.type = type;
    return field;
}

// A small table for the grid: documents with a name, a type, a size and a date.
inline std::unique_ptr<vardomel::Table>
MakeDocumentsTable(const std::vector<std::tuple<int, QString, QString, int>>& rows)
{
    using vardomel::FieldType;
    auto table = std::make_unique<vardomel::Table>(QVector<vardomel::FieldDef>{
        Field(QStringLiteral("ID"), FieldType::Integer),
        Field(QStringLiteral("Name"), FieldType::Text),
        Field(QStringLiteral("Type"), FieldType::Text),
        Field(QStringLiteral("Size"), FieldType::Integer),
        Field(QStringLiteral("Due"), FieldType::Date),
    });
    // Each tuple becomes one appended row, and the slot AppendRow returns is the handle every
    // setter below uses.
    for (const auto& [id, name, type, size] : rows) {
        const int slot = table->AppendRow();
        table->SetInteger(slot, 0, id);
        table->SetText(slot, 1, name);
        // A null type string leaves the Type cell unset, which gives the tests null cells to
        // group, sort and export; an empty but non-null string would be stored as text.
        if (!type.isNull())
            table->SetText(slot, 2, type);
        table->SetInteger(slot, 3, size);
        // Due is ID − 1 added to one encoded base date, so it grows with ID. The Excel export test
        // reads ID 2 back one day after ID 1, and sorting by Due gives ID order.
        table->SetDateTime(slot, 4, vardomel::EncodeDate(2024, 3, 1) + (id - 1));
    }
    return table;
}

// Field positions as MakeDocumentsTable declares them; the model tests show the model keeps this
// order, since column ColSize has the header Size.
enum Column
{
    ColId,
    ColName,
    ColType,
    ColSize,
    ColDue
};
