// libFuzzer target for the journal of saves: whatever the bytes, the journal reader never
// reads out of bounds, every record it yields names only files of its folder, a zeroed or cut
// end is told from damage, and the table changes it yields are either refused or leave a table
// whose file reads back to the same rows.

#include "platform/core/commitjournal.h"
#include "platform/core/filecommit.h"
#include "platform/dataset/table.h"

#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using vardomel::DecodeJournal;
using vardomel::FieldDef;
using vardomel::FieldType;
using vardomel::FileCommit;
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

void PutNumber(QByteArray& out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

quint32 Crc(std::string_view bytes)
{
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                         uInt(bytes.size())));
}

quint32 NumberAt(std::string_view bytes, std::size_t at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | quint32(static_cast<unsigned char>(bytes[at + std::size_t(i)]));
    return value;
}

// A journal of one record whose payload is the input, under a checksum that holds: without
// it, mutations would seldom get past the checksum to the entries and names a record holds.
QByteArray JournalWithPayload(std::string_view payload)
{
    QByteArray journal = vardomel::JournalHeader() + QByteArray("REC1");
    PutNumber(journal, quint32(payload.size()));
    PutNumber(journal, Crc(payload));
    return journal + QByteArray(payload.data(), qsizetype(payload.size()));
}

// Whether a whole record (its mark, a length of at least 1, its checksum) begins at `from` or
// later and ends past `end`: one that zeros written after `end` made whole.
bool RecordMadeWholePast(std::string_view bytes, std::size_t from, std::size_t end)
{
    for (std::size_t at = bytes.find("REC1", from); at != std::string_view::npos;
         at = bytes.find("REC1", at + 1)) {
        if (bytes.size() - at < 12)
            return false;
        const quint32 length = NumberAt(bytes, at + 4);
        if (length != 0 && length <= bytes.size() - at - 12 && at + 12 + length > end &&
            Crc(bytes.substr(at + 12, length)) == NumberAt(bytes, at + 8))
            return true;
    }
    return false;
}

// Every name a record yields is a file of the folder or of a direct subfolder, and every
// temporary file is its target's, with the suffix of a temporary file.
void RequireSafeNames(const std::vector<JournalRecord>& records)
{
    for (const JournalRecord& record : records) {
        Require(record.temporaries.size() == record.targets.size(), "a temporary without target");
        for (qsizetype i = 0; i < record.targets.size(); ++i) {
            Require(vardomel::IsSafeRelativeName(record.targets[i]) &&
                        record.temporaries[i].startsWith(record.targets[i] + '.') &&
                        FileCommit::IsTemporaryName(QFileInfo(record.temporaries[i]).fileName()),
                    "a replacement outside the folder or of another file");
        }
        for (const QString& removal : record.removals)
            Require(vardomel::IsSafeRelativeName(removal), "a removal outside the folder");
        for (const JournalRecord::TableChanges& table : record.tables)
            Require(!table.table.contains('/'), "a table outside the folder");
    }
}

// A record read is written again as the encoder puts records together, and reads back the same.
void RequireEncodedAsRead(const std::vector<JournalRecord>& records)
{
    for (const JournalRecord& record : records) {
        const QByteArray again = vardomel::JournalHeader() + vardomel::EncodeJournalRecord(record);
        std::vector<JournalRecord> read;
        qint64 wholeSize = -1;
        Require(DecodeJournal(std::string_view(again.constData(), std::size_t(again.size())), &read,
                              &wholeSize, nullptr) == JournalState::Whole &&
                    read.size() == 1 && wholeSize == again.size(),
                "an encoded record does not read back whole");
        const JournalRecord& back = read.front();
        Require(back.temporaries == record.temporaries && back.targets == record.targets &&
                    back.removals == record.removals && back.tables.size() == record.tables.size(),
                "an encoded record reads back other names");
        for (std::size_t i = 0; i < record.tables.size(); ++i)
            Require(back.tables[i].table == record.tables[i].table &&
                        back.tables[i].changes == record.tables[i].changes,
                    "an encoded record reads back other changes");
    }
}

JournalState Decode(std::string_view bytes, std::vector<JournalRecord>* records)
{
    qint64 wholeSize = -1;
    QString problem;
    const JournalState state = DecodeJournal(bytes, records, &wholeSize, &problem);
    Require(wholeSize >= 0 && std::size_t(wholeSize) <= bytes.size(),
            "whole records beyond the input");
    Require((state == JournalState::Invalid) == !problem.isEmpty(),
            "a refusal without a reason, or a reason without a refusal");
    RequireSafeNames(*records);
    RequireEncodedAsRead(*records);
    // An append cut short stays one (or, its missing bytes zeros, whole) with zeros after it,
    // as a file system that extends the file before writing its blocks leaves it. Only zeros
    // that make a whole record of bytes after the last whole one may turn it into damage: a
    // record whose own last bytes are zeros, after a damaged one, reads so.
    if (state == JournalState::TornAtEnd) {
        std::string withZeros(bytes);
        withZeros.append(64, '\0');
        std::vector<JournalRecord> again;
        qint64 againWhole = -1;
        const JournalState stateWithZeros = DecodeJournal(withZeros, &again, &againWhole, nullptr);
        if (stateWithZeros == JournalState::Invalid)
            Require(RecordMadeWholePast(withZeros, std::size_t(wholeSize), bytes.size()),
                    "zeros after an append cut short make it damage");
        else
            Require(againWhole >= wholeSize && again.size() >= records->size(),
                    "zeros after an append cut short lose whole records");
    }
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    std::vector<JournalRecord> records;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    Decode(input, &records);
    {
        const QByteArray framed = JournalWithPayload(input);
        std::vector<JournalRecord> framedRecords;
        Decode(std::string_view(framed.constData(), std::size_t(framed.size())), &framedRecords);
        records.insert(records.end(), framedRecords.begin(), framedRecords.end());
    }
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
