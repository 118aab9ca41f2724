#include "data/uColumnPositions.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

using vardomel::FieldDef;
using vardomel::FieldType;
using vardomel::Table;

namespace {

QVector<FieldDef> Columns(std::initializer_list<const char*> names)
{
    QVector<FieldDef> fields;
    for (const char* name : names) {
        FieldDef field;
        field.name = QString::fromLatin1(name);
        field.type = FieldType::Integer;
        fields.push_back(field);
    }
    return fields;
}

// A packet of the given columns, to reload a table object in place.
QByteArray PacketOf(std::initializer_list<const char*> names)
{
    return Table(Columns(names)).SaveToBytes();
}

TEST(ColumnPositions, FindsColumnsWithoutRegardToCase)
{
    const Table table(Columns({"DOCID", "DocFoldId"}));
    EXPECT_EQ(ColumnPosition(table, "DOCID"), 0);
    EXPECT_EQ(ColumnPosition(table, "DOCFOLDID"), 1);
    EXPECT_EQ(ColumnPosition(table, "DOCFOLDID"), 1); // remembered
    EXPECT_EQ(ColumnPosition(table, "DOCNAME"), -1);
}

TEST(ColumnPositions, ATableReloadedWithOtherColumnsIsLookedUpAnew)
{
    Table table(Columns({"ATRID", "ATRKIND", "ATRINTG"}));
    ASSERT_EQ(ColumnPosition(table, "ATRKIND"), 1);
    ASSERT_EQ(ColumnPosition(table, "ATRINTG"), 2);

    // Same table object, same column names, other places; one column gone.
    QString error;
    ASSERT_TRUE(table.LoadFromBytes(PacketOf({"ATRINTG", "ATRID", "ATRKIND"}), "a", &error))
        << error.toStdString();
    EXPECT_EQ(ColumnPosition(table, "ATRKIND"), 2);
    EXPECT_EQ(ColumnPosition(table, "ATRINTG"), 0);

    ASSERT_TRUE(table.LoadFromBytes(PacketOf({"ATRID", "ATRINTG"}), "a", &error));
    EXPECT_EQ(ColumnPosition(table, "ATRKIND"), -1);
    EXPECT_EQ(ColumnPosition(table, "ATRINTG"), 1);
}

TEST(ColumnPositions, TablesAtTheSameAddressDoNotShareWhatWasFound)
{
    std::optional<Table> table(std::in_place, Columns({"WRID", "WRMASTER"}));
    ASSERT_EQ(ColumnPosition(*table, "WRMASTER"), 1);
    table.reset();
    table.emplace(Columns({"WRMASTER", "WRID"})); // very likely the same storage
    EXPECT_EQ(ColumnPosition(*table, "WRMASTER"), 0);
}

constexpr std::array<const char*, 3> kLayoutNames = {"ATRID", "ATRKIND", "ATRINTG"};
using Positions = std::array<int, 3>;

TEST(ColumnLayout, FindsEveryColumnWithoutRegardToCaseAndMissesTheAbsentOnes)
{
    ColumnLayout layout(kLayoutNames);
    const Table table(Columns({"AtrIntg", "ATRID", "ATRFLOAT"}));
    EXPECT_EQ(layout.In(table), (Positions{1, -1, 0}));
    EXPECT_EQ(layout.In(table), (Positions{1, -1, 0})); // kept
    const Table other(Columns({"ATRKIND", "ATRINTG", "ATRID"}));
    EXPECT_EQ(layout.In(other), (Positions{2, 0, 1}));
    EXPECT_EQ(layout.In(table), (Positions{1, -1, 0}));
}

TEST(ColumnLayout, ATableReloadedWithOtherColumnsIsLookedUpAnew)
{
    ColumnLayout layout(kLayoutNames);
    Table table(Columns({"ATRID", "ATRKIND", "ATRINTG"}));
    ASSERT_EQ(layout.In(table), (Positions{0, 1, 2}));
    QString error;
    // The same names in other places, and then with a column gone.
    ASSERT_TRUE(table.LoadFromBytes(PacketOf({"ATRINTG", "ATRID", "ATRKIND"}), "a", &error))
        << error.toStdString();
    EXPECT_EQ(layout.In(table), (Positions{1, 2, 0}));
    ASSERT_TRUE(table.LoadFromBytes(PacketOf({"ATRID", "ATRINTG"}), "a", &error));
    EXPECT_EQ(layout.In(table), (Positions{0, -1, 1}));
}

TEST(ColumnLayout, TablesAtTheSameAddressDoNotShareWhatWasFound)
{
    ColumnLayout layout(kLayoutNames);
    std::optional<Table> table(std::in_place, Columns({"ATRID", "ATRKIND", "ATRINTG"}));
    ASSERT_EQ(layout.In(*table), (Positions{0, 1, 2}));
    table.reset();
    table.emplace(Columns({"ATRKIND", "ATRID"})); // very likely the same storage
    EXPECT_EQ(layout.In(*table), (Positions{1, 0, -1}));
}

} // namespace
