#include "platform/dataset/table.h"

#include <gtest/gtest.h>

#include <optional>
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

std::vector<int> ScannedSlots(const Table& table, qint32 key)
{
    std::vector<int> slots;
    for (int slot = 0; slot < table.SlotCount(); ++slot)
        if (table.IsLive(slot) && !table.IsNull(slot, 1) && table.AsInteger(slot, 1) == key)
            slots.push_back(slot);
    return slots;
}

std::vector<int> WalkedSlots(const Table& table, qint32 key)
{
    std::vector<int> slots;
    for (const int slot : table.Matches(1, key))
        slots.push_back(slot);
    return slots;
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
    // Nor can U+FFFE and U+FFFF: a file holding them would not read again.
    table.SetText(slot, 2, QString::fromUtf16(u"a\uFFFFb\uFFFEc"));
    EXPECT_EQ(table.AsText(slot, 2), "abc");
    QString error;
    Table again;
    EXPECT_TRUE(again.LoadFromBytes(table.SaveToBytes(), "again", &error)) << error.toStdString();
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
    EXPECT_EQ(table.FieldIndex(QLatin1String("Name")), 2);
    EXPECT_EQ(table.FieldIndex(QLatin1String("NAM")), -1);
    EXPECT_EQ(table.FieldIndex(QLatin1String("NAMES")), -1);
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

// Random changes checked against a plain scan: the index must always agree, with a few keys
// of long chains and with thousands of keys whose chains come and go (negative keys and
// multiples of a large power of two among them).
TEST(Table, IndexAgreesWithAScanAfterRandomChanges)
{
    struct Case
    {
        const char* name;
        int keys;
        qint32 step;
        qint32 offset;
    };
    for (const Case& c : {Case{"few keys", 20, 1, 0}, Case{"many keys", 3000, 1, -1500},
                          Case{"spread keys", 3000, 1 << 20, -(1 << 30)}}) {
        Table indexed(Columns());
        indexed.AddIndex(u"MASTER");
        std::mt19937 random(7);
        const auto keyAt = [&c](qint64 k) { return qint32(k * c.step + c.offset); };
        const auto key = [&] { return keyAt(random() % c.keys); };
        for (int step = 0; step < 20000; ++step) {
            const int action = random() % 4;
            if (action == 0 || indexed.RowCount() == 0) {
                indexed.SetInteger(indexed.AppendRow(), 1, key());
            } else {
                const int slot = indexed.NextLiveSlot(random() % indexed.SlotCount());
                if (slot >= indexed.SlotCount())
                    continue;
                if (action == 1)
                    indexed.DeleteRow(slot);
                else
                    indexed.SetInteger(slot, 1, key());
            }
        }
        for (int k = 0; k < c.keys; ++k) {
            const qint32 value = keyAt(k);
            const std::vector<int> scanned = ScannedSlots(indexed, value);
            ASSERT_EQ(indexed.Find(1, value), scanned) << c.name << " " << value;
            ASSERT_EQ(WalkedSlots(indexed, value), scanned) << c.name << " " << value;
            ASSERT_EQ(indexed.FindFirst(1, value), scanned.empty() ? -1 : scanned.front());
        }
    }
}

// A column that holds no null answers without looking at its nulls: each change must keep
// what the table knows of its nulls exact, also when the last null of a column goes.
TEST(Table, NullsFollowEveryChange)
{
    Table table(Columns());
    Table other(Columns());
    std::vector<std::optional<bool>> nameNull; // by slot; empty once the row is deleted
    std::mt19937 random(11);
    const auto check = [&](int step) {
        ASSERT_EQ(table.SlotCount(), int(nameNull.size())) << step;
        for (int slot = 0; slot < table.SlotCount(); ++slot) {
            ASSERT_EQ(table.IsLive(slot), nameNull[std::size_t(slot)].has_value()) << step;
            if (nameNull[std::size_t(slot)]) {
                ASSERT_EQ(table.IsNull(slot, 2), *nameNull[std::size_t(slot)])
                    << "step " << step << ", slot " << slot;
            }
        }
    };
    for (int step = 0; step < 6000; ++step) {
        const int action = int(random() % 8);
        const int slot =
            table.SlotCount() == 0 ? -1 : table.NextLiveSlot(int(random()) % table.SlotCount());
        if (action <= 1 || slot < 0 || slot >= table.SlotCount()) {
            table.AppendRow();
            nameNull.emplace_back(true);
        } else if (action <= 3) {
            table.SetText(slot, 2, QStringLiteral("n%1").arg(step));
            nameNull[std::size_t(slot)] = false;
        } else if (action == 4) {
            table.SetNull(slot, 2);
            nameNull[std::size_t(slot)] = true;
        } else if (action == 5) {
            table.DeleteRow(slot);
            nameNull[std::size_t(slot)].reset();
        } else if (action == 6 && step % 50 == 0) {
            other.Clear();
            for (int i = 0; i < 3; ++i) {
                const int added = other.AppendRow();
                if (i != 1)
                    other.SetText(added, 2, QStringLiteral("o%1").arg(i));
            }
            table.AppendRowsOf(other);
            for (int i = 0; i < 3; ++i)
                nameNull.emplace_back(i == 1);
        } else if (step % 1000 == 999) {
            table.Clear();
            nameNull.clear();
        }
        if (step % 97 == 0)
            check(step);
    }
    check(-1);
    // Every null gone: the rows read as values.
    for (int slot = 0; slot < table.SlotCount(); ++slot) {
        if (table.IsLive(slot))
            table.SetText(slot, 2, QStringLiteral("v"));
    }
    for (int slot = 0; slot < table.SlotCount(); ++slot)
        ASSERT_TRUE(!table.IsLive(slot) || !table.IsNull(slot, 2));
}

TEST(Table, MatchesWalksTheSlotsOfAValueWithOrWithoutAnIndex)
{
    Table plain(Columns());
    Table indexed(Columns());
    indexed.AddIndex(u"MASTER");
    for (Table* table : {&plain, &indexed}) {
        for (int i = 0; i < 12; ++i)
            table->SetInteger(table->AppendRow(), 1, i % 4);
        table->DeleteRow(4);
        table->SetNull(8, 1);
        EXPECT_EQ(WalkedSlots(*table, 0), (std::vector<int>{0}));
        EXPECT_EQ(WalkedSlots(*table, 1), (std::vector<int>{1, 5, 9}));
        EXPECT_TRUE(table->Matches(1, 7).empty());
        EXPECT_FALSE(table->Matches(1, 3).empty());
        EXPECT_THROW(table->Matches(2, 1), DataSetError); // a text column
        EXPECT_THROW(table->Matches(9, 1), DataSetError);
    }
    EXPECT_TRUE(Table::SlotRange{}.empty());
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

namespace {

QVector<FieldDef> EveryType()
{
    return {FieldDef{"ID", FieldType::Integer, 0, {}, {}},
            FieldDef{"PRICE", FieldType::Float, 0, {}, {}},
            FieldDef{"NAME", FieldType::Text, 5, {}, {}},
            FieldDef{"DAY", FieldType::Date, 0, {}, {}},
            FieldDef{"STAMP", FieldType::DateTime, 0, {}, {}},
            FieldDef{"DONE", FieldType::Boolean, 0, {}, {}}};
}

std::unique_ptr<Table> Loaded(const QByteArray& packet)
{
    auto table = std::make_unique<Table>();
    QString error;
    EXPECT_TRUE(table->LoadFromBytes(packet, "file", &error)) << error.toStdString();
    table->AddIndex(u"ID");
    return table;
}

void ChangeARow(Table& table, std::mt19937& random)
{
    std::vector<int> live;
    for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
         slot = table.NextLiveSlot(slot + 1))
        live.push_back(slot);
    const int what = int(random() % 10);
    if (live.empty() || what == 0) {
        const int slot = table.AppendRow();
        table.SetInteger(slot, 0, int(random() % 50));
        return;
    }
    const int slot = live[random() % live.size()];
    const int value = int(random() % 1000);
    switch (what) {
    case 1:
        return table.DeleteRow(slot);
    case 2:
        return table.SetNull(slot, int(random() % 6));
    case 3:
        return table.SetInteger(slot, 0, value % 50);
    case 4:
        return table.SetFloat(slot, 1, value / 7.0);
    case 5:
        return table.SetText(slot, 2, QString::fromUtf8("Ёж😀 текст").mid(value % 4, value % 9));
    case 6:
        return table.SetDateTime(slot, 3, EncodeDate(2000 + value % 20, 1 + value % 12, 3));
    case 7:
        return table.SetDateTime(slot, 4, EncodeDateTime(2024, 2, 29, value % 24, 7, 9, value));
    case 8:
        return table.SetBoolean(slot, 5, value % 2);
    default:
        return table.SetText(slot, 2, QString::number(value)); // shorter than before
    }
}

} // namespace

// The file plus the recorded changes give the table: after random changes of every kind,
// with the file written again now and then (its rows then lose the deleted slots), a table
// read from the file with the changes applied writes the same packet and finds the same rows.
TEST(TableChanges, TheFileWithTheRecordedChangesGivesTheTable)
{
    Table start(EveryType());
    for (int i = 0; i < 6; ++i)
        start.SetInteger(start.AppendRow(), 0, i);
    QByteArray file = start.SaveToBytes();
    const auto table = Loaded(file);
    table->SetChangeRecording(true);
    Table extra(EveryType());
    extra.SetText(extra.AppendRow(), 2, "extra");

    std::mt19937 random(7);
    QByteArray changes;
    for (int step = 1; step <= 3000; ++step) {
        ChangeARow(*table, random);
        if (step % 500 == 0)
            table->AppendRowsOf(extra);
        if (step == 1200)
            table->Clear();
        if (step % 97 != 0)
            continue;
        changes += table->TakeRecordedChanges();
        const auto replica = Loaded(file);
        QString error;
        ASSERT_TRUE(replica->ApplyChanges(changes.toStdString(), &error)) << error.toStdString();
        ASSERT_EQ(replica->SaveToBytes(), table->SaveToBytes()) << "step " << step;
        for (int id = 0; id < 50; id += 7)
            ASSERT_EQ(replica->Find(0, id).size(), table->Find(0, id).size());
        if (step % 3 == 0) {
            file = table->SaveToBytes();
            table->MarkWrittenToFile();
            changes.clear();
        }
    }
}

namespace {

// A change log written by hand.
struct Log
{
    QByteArray bytes;
    template <typename Number> Log& Put(Number value)
    {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    Log& Cell(quint32 row, quint16 field) { return Put('S').Put(row).Put(field).Put(quint8(0)); }
    Log& Text(const QByteArray& text)
    {
        Put(quint32(text.size())).bytes += text;
        return *this;
    }
};

} // namespace

// A log that does not describe a change of these rows is refused with a reason; the table
// cannot be made to hold what its file could not.
TEST(TableChanges, ALogThatDoesNotFitIsRefused)
{
    Table start(EveryType());
    for (int i = 0; i < 3; ++i)
        start.AppendRow();
    const QByteArray file = start.SaveToBytes();
    const qint64 day = 86400000;
    const struct
    {
        const char* what;
        QByteArray log;
    } cases[] = {
        {"unknown change", Log().Put('Z').bytes},
        {"deleting a missing row", Log().Put('X').Put(quint32(3)).bytes},
        {"a new row out of sequence", Log().Put('A').Put(quint32(7)).bytes},
        {"a missing column", Log().Cell(0, 6).Put(qint32(1)).bytes},
        {"a row number cut short", Log().Put('X').Put(quint16(1)).bytes},
        {"a value cut short", Log().Cell(0, 0).Put(quint16(1)).bytes},
        {"text longer than the log", Log().Cell(0, 2).Put(quint32(99)).bytes},
        {"text wider than the column", Log().Cell(0, 2).Text("abcdef").bytes},
        {"text that is not UTF-8", Log().Cell(0, 2).Text("a\xff").bytes},
        {"a control character", Log().Cell(0, 2).Text("a\x01").bytes},
        {"U+FFFF, which no XML file holds", Log().Cell(0, 2).Text("a\xef\xbf\xbf").bytes},
        {"a float that is not a number", Log().Cell(0, 1).Put(std::nan("")).bytes},
        {"a date with a time", Log().Cell(0, 3).Put(qint64(day / 2)).bytes},
        {"a date after 9999", Log().Cell(0, 4).Put(qint64(day) * 4000000).bytes},
        {"a boolean of 2", Log().Cell(0, 5).Put(quint8(2)).bytes},
        {"a null flag of 2", Log().Put('S').Put(quint32(0)).Put(quint16(0)).Put(quint8(2)).bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto table = Loaded(file);
        QString error;
        EXPECT_FALSE(table->ApplyChanges(c.log.toStdString(), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // The same kinds of change, well formed, are taken.
    const auto table = Loaded(file);
    const QByteArray good = Log().Cell(0, 2).Text("abcde").Cell(1, 3).Put(qint64(day)).bytes +
                            Log().Put('X').Put(quint32(2)).Put('A').Put(quint32(3)).bytes;
    QString error;
    EXPECT_TRUE(table->ApplyChanges(good.toStdString(), &error)) << error.toStdString();
    EXPECT_EQ(table->AsText(0, 2), "abcde");
    EXPECT_EQ(table->RowCount(), 3);
}
