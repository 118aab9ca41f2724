#pragma once

#include "platform/dataset/table.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mkarchive_test {

// One table file of a written archive, loaded back with the table layer.
inline std::unique_ptr<vardomel::Table> LoadTable(const QString& home, const QString& name)
{
    auto table = std::make_unique<vardomel::Table>();
    QString error;
    const QString path = home + QStringLiteral("/DBfiles/") + name + QStringLiteral(".xml");
    EXPECT_TRUE(table->LoadFromFile(path, &error)) << error.toStdString();
    return table;
}

// Live slots of a table whose integer column equals value.
inline std::vector<int> Rows(const vardomel::Table& table, const char* column, qint32 value)
{
    return table.Find(table.RequireField(QString::fromLatin1(column)), value);
}

inline qint32 Int(const vardomel::Table& table, int slot, const char* column)
{
    return table.AsInteger(slot, table.RequireField(QString::fromLatin1(column)));
}

inline QString Text(const vardomel::Table& table, int slot, const char* column)
{
    return table.AsText(slot, table.RequireField(QString::fromLatin1(column)));
}

// The single row whose column equals value; fails the test when there is not exactly one.
inline int OneRow(const vardomel::Table& table, const char* column, qint32 value)
{
    const std::vector<int> rows = Rows(table, column, value);
    EXPECT_EQ(rows.size(), 1u) << column << " = " << value;
    return rows.empty() ? -1 : rows.front();
}

inline std::vector<int> LiveSlots(const vardomel::Table& table)
{
    std::vector<int> slots;
    for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
         slot = table.NextLiveSlot(slot + 1))
        slots.push_back(slot);
    return slots;
}

} // namespace mkarchive_test
