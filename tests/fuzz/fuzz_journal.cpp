// libFuzzer target for the journal of saves: whatever the bytes, the journal reader never
// reads out of bounds, and the table changes it yields are either refused or leave a table
// whose file reads back to the same rows.

#include "platform/core/commitjournal.h"
#include "platform/dataset/table.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using vardomel::DecodeJournal;
using vardomel::FieldDef;
using vardomel::FieldType;
using vardomel::JournalRecord;
using vardomel::JournalState;
using vardomel::Table;

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_journal: %s\n", what);
        std::abort();
    }
}

// A table of every column type with a few rows, as a file holds it.
const QByteArray& TableFile()
{
    static const QByteArray file = [] {
        Table table({FieldDef{"ID", FieldType::Integer, 0, {}, {}},
                     FieldDef{"PRICE", FieldType::Float, 0, {}, {}},
                     FieldDef{"NAME", FieldType::Text, 5, {}, {}},
                     FieldDef{"DAY", FieldType::Date, 0, {}, {}},
                     FieldDef{"STAMP", FieldType::DateTime, 0, {}, {}},
                     FieldDef{"DONE", FieldType::Boolean, 0, {}, {}}});
        for (int i = 0; i < 3; ++i)
            table.SetInteger(table.AppendRow(), 0, i);
        return table.SaveToBytes();
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    std::vector<JournalRecord> records;
    qint64 wholeSize = -1;
    QString problem;
    const JournalState state =
        DecodeJournal(std::string_view(reinterpret_cast<const char*>(bytes), size), &records,
                      &wholeSize, &problem);
    Require(wholeSize >= 0 && std::size_t(wholeSize) <= size, "whole records beyond the input");
    Require((state == JournalState::Invalid) == !problem.isEmpty(),
            "a refusal without a reason, or a reason without a refusal");
    // The records' changes, then the bytes themselves as changes: the checksums keep most
    // mutations of a record from reaching the changes, the second way reaches them all.
    std::vector<std::string_view> changeLogs;
    for (const JournalRecord& record : records) {
        for (const JournalRecord::TableChanges& changes : record.tables)
            changeLogs.emplace_back(changes.changes.constData(),
                                    std::size_t(changes.changes.size()));
    }
    changeLogs.emplace_back(reinterpret_cast<const char*>(bytes), size);
    Table table;
    Require(table.LoadFromBytes(TableFile(), "FUZZ.xml", nullptr), "the fixed table does not read");
    table.AddIndex(u"ID");
    for (const std::string_view changes : changeLogs) {
        QString error;
        if (!table.ApplyChanges(changes, &error))
            Require(!error.isEmpty(), "a refused change without a reason");
    }
    for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
         slot = table.NextLiveSlot(slot + 1)) {
        const std::vector<int> found = table.Find(0, table.AsInteger(slot, 0));
        Require(table.IsNull(slot, 0) || std::find(found.begin(), found.end(), slot) != found.end(),
                "the index does not find a changed row");
    }
    const QByteArray written = table.SaveToBytes();
    Table again;
    QString error;
    Require(again.LoadFromBytes(written, "AGAIN.xml", &error), "a changed table writes a bad file");
    Require(again.SaveToBytes() == written, "a changed table's file does not read back the same");
    return 0;
}
