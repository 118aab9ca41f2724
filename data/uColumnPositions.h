#pragma once

#include "platform/dataset/table.h"

#include <array>
#include <cstddef>

// The position of a column in a table, by a literal name (case-insensitive); -1 when the
// table has no such column. Rows are read by the thousand with the same literal names, so
// the position found for a name is remembered for the table and checked against the table's
// columns before it is used again: a reloaded table or one with other columns is looked up
// anew.
// The name must be a string literal (it is remembered by its address).
int ColumnPosition(const vardomel::Table& table, const char* column);

// The positions of a fixed list of columns (case-insensitive; -1 for a column the table
// lacks), looked up together once for a table and kept while the same table keeps the same
// column definitions. A reader that reads the same columns of thousands of rows keeps one
// (one for each thread) and asks it for every row: the check compares a few addresses,
// where looking up each column of each row would cost more than reading the row.
template <std::size_t N> class ColumnLayout
{
public:
    explicit ColumnLayout(const std::array<const char*, N>& names) : names_(names) {}

    const std::array<int, N>& In(const vardomel::Table& table)
    {
        if (!SameColumns(table))
            Resolve(table);
        return positions_;
    }

private:
    // The table's own column names are held: while held, their texts cannot be replaced by
    // other ones at the same addresses, so the same addresses mean the same columns, even
    // in a table that was reloaded or made anew in the place of an old one.
    bool SameColumns(const vardomel::Table& table) const
    {
        const auto& fields = table.Fields();
        if (&table != table_ || fields.size() != columnNames_.size())
            return false;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields[i].name.constData() != columnNames_[i].constData())
                return false;
        }
        return true;
    }

    void Resolve(const vardomel::Table& table)
    {
        table_ = &table;
        columnNames_.clear();
        for (const vardomel::FieldDef& field : table.Fields())
            columnNames_.push_back(field.name);
        for (std::size_t i = 0; i < N; ++i)
            positions_[i] = table.FieldIndex(QString::fromLatin1(names_[i]));
    }

    std::array<const char*, N> names_;
    const vardomel::Table* table_ = nullptr;
    QList<QString> columnNames_;
    std::array<int, N> positions_{};
};
