#include "platform/dataset/table.h"

#include <gtest/gtest.h>

#include <random>

using namespace vardomel;

namespace {

QVector<FieldDef> Columns()
{
    return {FieldDef{"ID", FieldType::Integer, 0, {}, {}},
            FieldDef{"MASTER", FieldType::Integer, 0, {}, {}},
            FieldDef{"NAME", FieldType::Text, 5, {}, {}},
            FieldDef{"WHEN", FieldType::Date, 0, {}, {}}};
}

} // namespace

TEST(Table, TextIsCutToItsWidthInCharacters)
{
    Table table(Columns());
    const int slot = table.AppendRow();
    table.SetText(slot, 2, QString::fromUtf8("Ёжикиииии"));
    EXPECT_EQ(table.AsText(slot, 2), QString::fromUtf8("Ёжики"));
    table.SetText(slot, 2, QString::fromUtf8("a😀b😀c😀")); // surrogate pairs stay whole
    EXPECT_EQ(table.AsText(slot, 2), QString::fromUtf8("a😀b😀c"));
    table.SetText(slot, 2,
                  QString("a\x01"
                          "b"));
    EXPECT_EQ(table.AsText(slot, 2), "ab");
}

TEST(Table, ConversionsBetweenTypes)
{
    Table table(Columns());
    const int slot = table.AppendRow();
    EXPECT_EQ(table.AsInteger(slot, 0), 0); // null reads as zero
    EXPECT_EQ(table.AsText(slot, 0), "");
    table.SetText(slot, 0, " 42 ");
    EXPECT_EQ(table.AsInteger(slot, 0), 42);
    EXPECT_EQ(table.AsText(slot, 0), "42");
    table.SetText(slot, 2, "12");
    EXPECT_EQ(table.AsInteger(slot, 2), 12);
    table.SetText(slot, 2, "x");
    EXPECT_THROW(table.AsInteger(slot, 2), DataSetError);
    EXPECT_THROW(table.SetText(slot, 0, "4x"), DataSetError);
    EXPECT_THROW(table.SetText(slot, 3, "today"), DataSetError);
    table.SetDateTime(slot, 3, EncodeDateTime(2021, 5, 6, 13, 14, 15));
    EXPECT_DOUBLE_EQ(table.AsDateTime(slot, 3),
                     EncodeDate(2021, 5, 6)); // a date column keeps the day
    EXPECT_THROW(table.SetDateTime(slot, 3, 1e9), DataSetError);
    EXPECT_THROW(table.RequireField(u"NOPE"), DataSetError);
    EXPECT_EQ(table.FieldIndex(u"name"), 2);
}

TEST(Table, IndexFollowsAppendsEditsAndDeletes)
{
    Table table(Columns());
    table.AddIndex(u"MASTER");
    EXPECT_TRUE(table.HasIndex(1));
    EXPECT_THROW(table.AddIndex(u"NAME"), DataSetError);
    for (int i = 0; i < 10; ++i)
        table.SetInteger(table.AppendRow(), 1, i % 3);
    EXPECT_EQ(table.Find(1, 0), (std::vector<int>{0, 3, 6, 9}));
    table.DeleteRow(3);
    table.SetInteger(1, 1, 0); // moves slot 1 into the chain, in order
    table.SetNull(9, 1);
    EXPECT_EQ(table.Find(1, 0), (std::vector<int>{0, 1, 6}));
    EXPECT_EQ(table.FindFirst(1, 2), 2);
    EXPECT_EQ(table.RowCount(), 9);
    EXPECT_EQ(table.SlotCount(), 10);
    EXPECT_FALSE(table.IsLive(3));
    EXPECT_EQ(table.NextLiveSlot(3), 4);
    EXPECT_THROW(table.AsInteger(3, 0), DataSetError);
}

// Random changes checked against a plain scan: the index must always agree.
TEST(Table, IndexAgreesWithAScanAfterRandomChanges)
{
    Table indexed(Columns());
    indexed.AddIndex(u"MASTER");
    std::mt19937 random(7);
    for (int step = 0; step < 5000; ++step) {
        const int action = random() % 4;
        if (action == 0 || indexed.RowCount() == 0) {
            indexed.SetInteger(indexed.AppendRow(), 1, random() % 20);
        } else {
            const int slot = indexed.NextLiveSlot(random() % indexed.SlotCount());
            if (slot >= indexed.SlotCount())
                continue;
            if (action == 1)
                indexed.DeleteRow(slot);
            else
                indexed.SetInteger(slot, 1, random() % 20);
        }
    }
    for (qint32 key = 0; key < 20; ++key) {
        std::vector<int> scanned;
        for (int slot = 0; slot < indexed.SlotCount(); ++slot)
            if (indexed.IsLive(slot) && !indexed.IsNull(slot, 1) &&
                indexed.AsInteger(slot, 1) == key)
                scanned.push_back(slot);
        EXPECT_EQ(indexed.Find(1, key), scanned) << key;
    }
}

TEST(Table, RewritingTextsKeepsEveryValue)
{
    Table table(Columns());
    for (int i = 0; i < 1000; ++i)
        table.SetText(table.AppendRow(), 2, QString::number(i));
    for (int round = 0; round < 20; ++round)
        for (int i = 0; i < 1000; ++i)
            table.SetText(i, 2, QString::number(i * 7 + round).repeated(3));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(table.AsText(i, 2), QString::number(i * 7 + 19).repeated(3).left(5));
}

TEST(Table, DeletedRowsAreNotSavedAndClearKeepsColumns)
{
    Table table(Columns());
    for (int i = 0; i < 3; ++i)
        table.SetInteger(table.AppendRow(), 0, i);
    table.DeleteRow(1);
    Table again;
    QString error;
    ASSERT_TRUE(again.LoadFromBytes(table.SaveToBytes(), "x", &error));
    ASSERT_EQ(again.RowCount(), 2);
    EXPECT_EQ(again.AsInteger(1, 0), 2);
    table.Clear();
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(table.Fields().size(), 4);
}

// Rows appended from another table keep every cell and null, in order, whether the other
// table has deleted rows or not, and the target's index follows.
TEST(Table, AppendRowsOfCopiesEveryLiveRowAndKeepsTheIndex)
{
    const auto fill = [](Table& table, int first, int count) {
        for (int i = 0; i < count; ++i) {
            const int slot = table.AppendRow();
            table.SetInteger(slot, 0, first + i);
            table.SetInteger(slot, 1, (first + i) % 2);
            if (i % 3 != 0)
                table.SetText(slot, 2, QString::fromUtf8("ä%1").arg(first + i));
            table.SetDateTime(slot, 3, EncodeDate(2020, 1, 1 + i));
        }
    };
    const auto rows = [](const Table& table) {
        QStringList cells;
        for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
             slot = table.NextLiveSlot(slot + 1))
            for (int field = 0; field < 4; ++field)
                cells << (table.IsNull(slot, field) ? "<null>" : table.AsText(slot, field));
        return cells;
    };
    for (const bool withDeletedRow : {false, true}) {
        Table target(Columns());
        target.AddIndex(u"MASTER");
        fill(target, 1, 4);
        target.SetText(0, 2, "longer"); // garbage in the target's text pool
        Table source(Columns());
        fill(source, 10, 5);
        if (withDeletedRow)
            source.DeleteRow(1);

        const QStringList expected = rows(target) + rows(source);
        target.AppendRowsOf(source);
        EXPECT_EQ(rows(target), expected) << withDeletedRow;
        EXPECT_EQ(target.RowCount(), withDeletedRow ? 8 : 9);
        std::vector<int> odd;
        for (int slot = 0; slot < target.SlotCount(); ++slot)
            if (target.AsInteger(slot, 1) == 1)
                odd.push_back(slot);
        EXPECT_EQ(target.Find(1, 1), odd) << withDeletedRow;
    }
    Table other({FieldDef{"ID", FieldType::Text, 0, {}, {}}});
    Table target(Columns());
    EXPECT_THROW(target.AppendRowsOf(other), DataSetError);
}
