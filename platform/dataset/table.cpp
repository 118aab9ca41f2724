/*
 * Implements the table: column storage inherited from TableData, typed reads and writes that
 * convert between field types, file loading and saving, integer hash indexes and a change log.
 * Every cell write goes through Impl::Write. Write keeps the column's index in step, raises
 * changeCount and, while recording is on, appends the cell to the ChangeLog in the binary form
 * that ApplyChanges reads back. Log entries name rows by their position in the table's file, which
 * FileRow derives from fileRowOf, writtenSlots and writtenRows once MarkWrittenToFile has run.
 * Loading reads into a fresh Impl and swaps it in only after a successful read.
 */
#include "platform/dataset/table.h"

#include "platform/core/atomicfile.h"
#include "platform/core/writerefusal.h"
#include "platform/dataset/datapacket.h"
#include "platform/dataset/packetscanner.h"
#include "platform/dataset/tablechanges.h"
#include "platform/dataset/tabledata.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace vardomel {

using detail::Column;

namespace {

// A function-local static, so the hook exists on first use whatever the order of static
// initialisation.
RowFaultHook& RowFault()
{
    static RowFaultHook hook;
    return hook;
}

// An empty hook never refuses. A set hook that returns true turns the row change into a "Table is
// full" error before anything changes.
void ThrowWhenRowRefused(const Table& table)
{
    if (const RowFaultHook& hook = RowFault(); hook && hook(table))
        throw DataSetError("Table is full");
}

} // namespace

// One hook serves every table in the process; passing an empty function turns it off.
void SetRowFaultHook(RowFaultHook hook)
{
    RowFault() = std::move(hook);
}
using detail::HashIndex;

// The changes recorded since the table was last written, appended a cell at a time: the bytes
// grow in large steps, and an append is a copy, with no bookkeeping per append beyond a size.
class ChangeLog
{
public:
    // Room for n more bytes, at the end of the log.
    char* Room(std::size_t n)
    {
        // Grows to the largest of 4096 bytes, double the current buffer, or exactly what is
        // needed. For example, with 5000 of 8192 bytes used and 4000 more asked for, it resizes to
        // max(4096, 16384, 9000) = 16384. The returned pointer is valid only until the next
        // growth.
        if (std::size_t(bytes_.size() - size_) < n)
            bytes_.resize(std::max({qsizetype(4096), 2 * bytes_.size(), size_ + qsizetype(n)}));
        return bytes_.data() + size_;
    }
    // The n bytes written into Room belong to the log.
    void Advance(std::size_t n) { size_ += qsizetype(n); }
    void Put(const void* bytes, std::size_t n)
    {
        std::memcpy(Room(n), bytes, n);
        Advance(n);
    }
    // Releases the buffer as well as forgetting its contents.
    void Clear()
    {
        bytes_.clear();
        size_ = 0;
    }
    // Drops the unused tail so the caller receives only logged bytes, and leaves the log empty for
    // further recording.
    QByteArray Take()
    {
        bytes_.truncate(size_);
        size_ = 0;
        return std::exchange(bytes_, QByteArray());
    }

private:
    // Bytes past size_ are spare room handed out by Room; they are not log content until Advance
    // claims them.
    QByteArray bytes_;
    qsizetype size_ = 0;
};

// The table's storage plus its change-recording state. Table reaches it through d and replaces it
// whole when a file is loaded.
struct Table::Impl : detail::TableData
{
    // The field is checked before the row, so a bad field number is reported even when the slot is
    // also bad. A deleted slot counts as no row.
    const Column& CheckedColumn(int slot, int field) const
    {
        if (field < 0 || field >= static_cast<int>(columns.size()))
            throw DataSetError("Column number out of range");
        if (slot < 0 || slot >= slotCount || !live.Get(slot))
            throw DataSetError("No such row");
        return columns[field];
    }
    Column& CheckedColumn(int slot, int field)
    {
        // Reuses the const checks; the cast is sound because *this is non-const in this overload.
        return const_cast<Column&>(std::as_const(*this).CheckedColumn(slot, field));
    }
    QString ColumnName(int field) const { return fields[field].name; }

    // Every write goes through here so that the column's index follows the change.
    template <typename Store> void Write(int slot, int field, Store store)
    {
        // The old key leaves the index before the store and the new key enters after it, so the
        // index never holds a stale value. Null cells are kept out of the index. Indexes exist
        // only on integer columns (AddIndex), so ints is the key. CheckedColumn throws before
        // anything changes.
        Column& column = CheckedColumn(slot, field);
        HashIndex* index = IndexOf(field);
        if (index && !column.nulls.Get(slot))
            index->Remove(slot, column.ints[slot]);
        store(column);
        if (index && !column.nulls.Get(slot))
            index->Insert(slot, column.ints[slot]);
        // Raised on every write, even when the new value equals the old one.
        ++changeCount;
        if (recording)
            RecordCell(slot, field);
    }
    // A value of the column's own type, in its typed storage.
    template <typename Value>
    void StoreValue(int slot, int field, std::vector<Value> Column::*values, Value value)
    {
        // The member pointer selects ints, reals, times or bools, so one template serves every
        // typed store.
        Write(slot, field, [slot, values, value](Column& column) {
            (column.*values)[std::size_t(slot)] = value;
            column.nulls.Set(slot, false);
        });
    }
    void StoreNull(int slot, int field)
    {
        Write(slot, field, [slot](Column& column) {
            // A text cell gives up its stored bytes as well as being marked null.
            if (column.type == FieldType::Text)
                column.ReleaseText(slot);
            column.nulls.Set(slot, true);
        });
    }

    // ---- change recording ----
    bool recording = false;
    ChangeLog changeLog;
    // Where the rows stand in the table's file: slots below writtenSlots were written as
    // row fileRowOf[slot] (slot itself when empty); later slots follow the writtenRows rows.
    std::vector<int> fileRowOf;
    int writtenSlots = 0;
    int writtenRows = 0;

    // After MarkWrittenToFile over slots 0 to 4 with slot 2 deleted, fileRowOf is 0,1,2,2,3,
    // writtenSlots is 5 and writtenRows is 4. A later slot 5 is then file row 5 - 5 + 4 = 4. With
    // no mapping in effect, every slot is its own file row.
    int FileRow(int slot) const
    {
        if (slot < writtenSlots)
            return fileRowOf.empty() ? slot : fileRowOf[std::size_t(slot)];
        return slot - writtenSlots + writtenRows;
    }
    void ForgetFileRows() // the slots are the file's rows again
    {
        fileRowOf.clear();
        writtenSlots = 0;
        writtenRows = 0;
    }
    // Used when a freshly read store takes over: the log restarts empty and slots are the rows of
    // the file just read.
    void StartLogFromFile()
    {
        changeLog.Clear();
        ForgetFileRows();
    }
    void Put(const void* bytes, std::size_t size) { changeLog.Put(bytes, size); }
    template <typename Number> void PutNumber(Number value) { Put(&value, sizeof value); }
    void RecordCell(int slot, int field);
    void RecordAppend(int slot)
    {
        // An append is logged as its code followed by the file row the new slot takes.
        PutNumber(detail::kChangeAppend);
        PutNumber(quint32(FileRow(slot)));
    }
    void RecordDelete(int slot)
    {
        PutNumber(detail::kChangeDelete);
        PutNumber(quint32(FileRow(slot)));
    }
    bool ApplyChange(detail::ChangeReader& reader, QString* error);
    bool ApplyCell(detail::ChangeReader& reader, QString* error);
    // Reads a value of the column's storage type and stores it when accept takes it.
    template <typename Value, typename Accept>
    bool ApplyValue(detail::ChangeReader& reader, int slot, int field,
                    std::vector<Value> Column::*values, Accept accept)
    {
        // accept vets the raw value before anything is stored, so a refused value leaves the cell
        // unchanged.
        Value value{};
        if (!reader.Read(&value) || !accept(value))
            return false;
        StoreValue(slot, field, values, value);
        return true;
    }
    bool ApplyText(detail::ChangeReader& reader, int slot, int field);
};

void Table::Impl::RecordCell(int slot, int field)
{
    // A cell is logged for every value written: its fixed part is put together here and
    // appended once, since each append to the log costs more than the bytes it adds.
    const Column& column = columns[std::size_t(field)];
    // Sized for the code, row, field and null flag plus the widest stored value (8 bytes). A text
    // entry uses only 4 of those bytes, for its length.
    char cell[1 + sizeof(quint32) + sizeof(quint16) + 1 + sizeof(qint64)];
    std::size_t size = 0;
    const auto add = [&](const auto& value) {
        std::memcpy(cell + size, &value, sizeof value);
        size += sizeof value;
    };
    add(detail::kChangeCell);
    // The row is logged as the file row, not the slot, so the log can be replayed against the file
    // as written.
    add(quint32(FileRow(slot)));
    add(quint16(field));
    // A null cell carries no value. A text cell carries its byte length here, and its bytes follow
    // after the fixed part.
    const bool null = column.nulls.Get(slot);
    add(quint8(null ? 1 : 0));
    std::string_view text;
    if (!null && column.type == FieldType::Text) {
        text = column.Text(slot);
        add(quint32(text.size()));
    } else if (!null) {
        ForEachCellStore(column, [&](const auto& cells) { add(cells[std::size_t(slot)]); });
    }
    // The whole buffer is copied, a fixed size the compiler copies in place; only its first
    // `size` bytes count.
    std::memcpy(changeLog.Room(sizeof cell), cell, sizeof cell);
    changeLog.Advance(size);
    if (!text.empty())
        Put(text.data(), text.size());
}

// Type names used in conversion error messages. A value outside the enum gives an empty string.
QString TypeDescription(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
        return QStringLiteral("integer");
    case FieldType::Float:
        return QStringLiteral("float");
    case FieldType::Text:
        return QStringLiteral("text");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::DateTime:
        return QStringLiteral("date-time");
    case FieldType::Boolean:
        return QStringLiteral("boolean");
    }
    return {};
}

namespace {

[[noreturn]] void ThrowConversion(const FieldDef& field, const char* wanted)
{
    throw DataSetError(QStringLiteral("Column %1 (%2) cannot be used as %3")
                           .arg(field.name, TypeDescription(field.type), QLatin1String(wanted))
                           .toStdString());
}

// Trims surrounding white space, then requires the rest to be a decimal integer in full. " 42 "
// gives 42, while "4.2", "" and "+5" give nullopt, since from_chars takes no leading '+'.
// Characters outside Latin-1 become bytes that do not parse.
std::optional<qint64> ParseInteger(QStringView text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    qint64 value = 0;
    const auto result = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (latin.isEmpty() || result.ec != std::errc() ||
        result.ptr != latin.constData() + latin.size())
        return std::nullopt;
    return value;
}

// from_chars also accepts forms such as "1e3" and "inf"; SetFloat rejects any non-finite result
// afterwards.
std::optional<double> ParseFloat(QStringView text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    double value = 0;
    const auto result = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (latin.isEmpty() || result.ec != std::errc() ||
        result.ptr != latin.constData() + latin.size())
        return std::nullopt;
    return value;
}

QString FormatFloat(double value)
{
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// A date-time with zero milliseconds is written without the fraction.
QString FormatDateTime(qint64 milliseconds, bool withTime)
{
    const QDateTime value = ToQDateTime(MillisecondsToDateTime(milliseconds));
    if (!withTime)
        return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(value.time().msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                              : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Control characters other than TAB, CR and LF, and the non-characters U+FFFE and U+FFFF,
// cannot be stored in an XML file (not even as character references).
QString WithoutControlCharacters(const QString& value)
{
    QString result = value;
    result.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') ||
               c.unicode() >= 0xFFFE;
    });
    return result;
}

// The first `width` characters (code points; a surrogate pair is one character).
QString CutToWidth(const QString& value, int width)
{
    // A width of 0 or less means no limit. With width 2 over 'a', a surrogate pair and 'b', the
    // loop stops at 3 UTF-16 units and keeps 'a' and the pair.
    if (width <= 0 || value.size() <= width)
        return value;
    qsizetype at = 0;
    for (int count = 0; count < width && at < value.size(); ++count)
        at += (value.at(at).isHighSurrogate() && at + 1 < value.size() &&
               value.at(at + 1).isLowSurrogate())
                  ? 2
                  : 1;
    return value.left(at);
}

qint64 ToMilliseconds(TDateTime value, bool dateOnly)
{
    // Non-finite values, and values outside the bounds the message names, are refused before
    // conversion.
    if (!std::isfinite(value) || value < -693593.0 || value > 2958466.0)
        throw DataSetError(QStringLiteral("Date-time value %1 is outside years 1 to 9999")
                               .arg(value)
                               .toStdString());
    qint64 ms = DateTimeToMilliseconds(value);
    // For a Date column the time of day is dropped, always rounding toward earlier times. For
    // example, -1 ms becomes minus one whole day, not 0.
    if (dateOnly)
        ms -= ((ms % kMillisecondsPerDay) + kMillisecondsPerDay) % kMillisecondsPerDay;
    return ms;
}

} // namespace

Table::Table() : d(std::make_unique<Impl>()) {}

Table::Table(QVector<FieldDef> fields) : Table()
{
    // Widths apply only to text, so other types have theirs cleared and later width checks ignore
    // them.
    for (FieldDef& field : fields) {
        if (field.type != FieldType::Text)
            field.width = 0;
    }
    d->SetFields(std::move(fields));
}

Table::~Table() = default;

// ---- files ----

// A table read from a file replaces the rows only once it was read whole: it is read into a
// fresh store, which then takes the place of the old one. The columns indexed, the recording
// state and the counters carry over, so views and cursors over this table notice the change
// and stay valid; a failed read leaves the table as it was.
std::unique_ptr<Table::Impl> Table::FreshStore() const
{
    // Each index is recreated from its column name only, not from its contents.
    auto fresh = std::make_unique<Impl>();
    for (const auto& index : d->indexes)
        fresh->indexes.push_back(std::make_unique<detail::HashIndex>(index->ColumnName()));
    fresh->changeCount = d->changeCount;
    fresh->schemaVersion = d->schemaVersion;
    fresh->recording = d->recording;
    return fresh;
}

void Table::TakeStore(std::unique_ptr<Impl> fresh)
{
    // The log restarts and the file-row mapping is dropped before the swap, since the table now
    // matches the file just read.
    fresh->StartLogFromFile();
    d = std::move(fresh);
}

bool Table::LoadFromFile(const QString& path, QString* error)
{
    // Mapped rather than read: the reader walks the bytes once and the pages it has passed
    // stay in the page cache instead of on the heap.
    QFile file(path);
    const auto fail = [&] {
        if (error)
            *error = QStringLiteral("Cannot read the table file \"%1\": %2")
                         .arg(path, file.errorString());
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail();
    const qint64 size = file.size();
    // An empty file is not mapped. Both it and a failed map fall back to readAll.
    uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    // fromRawData does not copy, so bytes refers into the mapping and is read only before the
    // unmap below.
    const QByteArray bytes = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped),
                                                              static_cast<qsizetype>(size))
                                    : file.readAll();
    if (!mapped && file.error() != QFileDevice::NoError)
        return fail();
    // Unmapped bytes go through the ordinary reader, which also builds its own fresh store.
    if (!mapped)
        return LoadFromBytes(bytes, path, error);
    std::unique_ptr<Impl> fresh = FreshStore();
    const bool ok = detail::ReadMappedDataPacket(bytes, path, *fresh, error);
    // Unmapped whether the read succeeded or not.
    file.unmap(mapped);
    if (ok)
        TakeStore(std::move(fresh));
    return ok;
}

bool Table::LoadFromBytes(const QByteArray& packet, const QString& sourceName, QString* error)
{
    std::unique_ptr<Impl> fresh = FreshStore();
    if (!detail::ReadDataPacket(packet, sourceName, *fresh, error))
        return false;
    TakeStore(std::move(fresh));
    return true;
}

bool Table::SaveToFile(const QString& path, QString* error, FolderSync folderSync) const
{
    // A process-wide refusal stops the save before any file is opened.
    if (WriteRefusal::IsRefused()) {
        if (error)
            *error = WriteRefusal::Message();
        return false;
    }
    AtomicFileWriter writer(path);
    // Short-circuits: Commit runs only after Open and every write succeeded.
    const bool ok = writer.Open() && WriteTo(writer) && writer.Commit(folderSync);
    if (!ok && error)
        *error = writer.ErrorText();
    return ok;
}

bool Table::WriteTo(AtomicFileWriter& writer) const
{
    return detail::WriteDataPacket(
        *d, [&writer](const char* bytes, qsizetype size) { return writer.Write(bytes, size); });
}

QByteArray Table::SaveToBytes() const
{
    return detail::WriteDataPacket(*d);
}

// ---- columns ----

const QVector<FieldDef>& Table::Fields() const
{
    return d->fields;
}

namespace {

// Case-insensitive, and the first match wins. Comparing sizes first skips most names without a
// full comparison. Returns -1 when no name matches.
template <typename Name> int IndexOfField(const QVector<FieldDef>& fields, Name name)
{
    for (int i = 0; i < fields.size(); ++i) {
        const QString& field = fields[i].name;
        if (field.size() == name.size() &&
            QStringView(field).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

int Table::FieldIndex(QStringView name) const
{
    return IndexOfField(d->fields, name);
}

int Table::FieldIndex(QLatin1String name) const
{
    return IndexOfField(d->fields, name);
}

int Table::RequireField(QStringView name) const
{
    const int field = FieldIndex(name);
    if (field < 0)
        throw DataSetError(QStringLiteral("Unknown column %1").arg(name).toStdString());
    return field;
}

// ---- rows ----

int Table::RowCount() const
{
    return d->liveCount;
}

int Table::SlotCount() const
{
    return d->slotCount;
}

bool Table::IsLive(int slot) const
{
    // A slot out of range reads as not live instead of throwing.
    return slot >= 0 && slot < d->slotCount && d->live.Get(slot);
}

int Table::NextLiveSlot(int fromSlot) const
{
    return d->NextLiveSlot(fromSlot);
}

bool Table::IsNull(int slot, int field) const
{
    // Throws for a deleted row or a bad field number, like every typed read.
    return d->CheckedColumn(slot, field).nulls.Get(slot);
}

// A null reads as 0. Floats round to the nearest integer with halves away from zero, so 2.5 gives
// 3. Date and DateTime columns cannot be read as integers.
qint32 Table::AsInteger(int slot, int field) const
{
    const Column& column = d->CheckedColumn(slot, field);
    if (column.nulls.Get(slot))
        return 0;
    switch (column.type) {
    case FieldType::Integer:
        return column.ints[slot];
    case FieldType::Float:
        return static_cast<qint32>(std::llround(column.reals[slot]));
    case FieldType::Boolean:
        return column.bools[slot];
    // Text must parse in full and fit 32 bits; "3000000000" is refused.
    case FieldType::Text: {
        const std::optional<qint64> value = ParseInteger(AsText(slot, field));
        if (!value || *value < std::numeric_limits<qint32>::min() ||
            *value > std::numeric_limits<qint32>::max())
            throw DataSetError(QStringLiteral("Column %1: \"%2\" is not an integer")
                                   .arg(d->ColumnName(field), AsText(slot, field))
                                   .toStdString());
        return static_cast<qint32>(*value);
    }
    case FieldType::Date:
    case FieldType::DateTime:
        break;
    }
    ThrowConversion(d->fields[field], "integer");
}

// A null reads as 0.0. Dates come back as TDateTime numbers, and text must parse in full.
double Table::AsFloat(int slot, int field) const
{
    const Column& column = d->CheckedColumn(slot, field);
    if (column.nulls.Get(slot))
        return 0.0;
    switch (column.type) {
    case FieldType::Integer:
        return column.ints[slot];
    case FieldType::Float:
        return column.reals[slot];
    case FieldType::Date:
    case FieldType::DateTime:
        return MillisecondsToDateTime(column.times[slot]);
    case FieldType::Boolean:
        return column.bools[slot];
    case FieldType::Text: {
        const std::optional<double> value = ParseFloat(AsText(slot, field));
        if (!value)
            throw DataSetError(QStringLiteral("Column %1: \"%2\" is not a number")
                                   .arg(d->ColumnName(field), AsText(slot, field))
                                   .toStdString());
        return *value;
    }
    }
    ThrowConversion(d->fields[field], "float");
}

// A null reads as 0.0. Integers and floats are taken as TDateTime values directly; text and
// booleans are refused.
TDateTime Table::AsDateTime(int slot, int field) const
{
    const Column& column = d->CheckedColumn(slot, field);
    if (column.nulls.Get(slot))
        return 0.0;
    switch (column.type) {
    case FieldType::Date:
    case FieldType::DateTime:
        return MillisecondsToDateTime(column.times[slot]);
    case FieldType::Float:
        return column.reals[slot];
    case FieldType::Integer:
        return column.ints[slot];
    case FieldType::Text:
    case FieldType::Boolean:
        break;
    }
    ThrowConversion(d->fields[field], "date-time");
}

// A null reads as the empty string, so a null and an empty text look the same here.
QString Table::AsText(int slot, int field) const
{
    const Column& column = d->CheckedColumn(slot, field);
    if (column.nulls.Get(slot))
        return {};
    switch (column.type) {
    case FieldType::Integer:
        return QString::number(column.ints[slot]);
    case FieldType::Float:
        return FormatFloat(column.reals[slot]);
    case FieldType::Date:
        return FormatDateTime(column.times[slot], false);
    case FieldType::DateTime:
        return FormatDateTime(column.times[slot], true);
    case FieldType::Boolean:
        // Reads back as "True"/"False", whereas SetBoolean on a text column writes "TRUE"/"FALSE".
        return column.bools[slot] ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Text: {
        const std::string_view text = column.Text(slot);
        return detail::TextFromUtf8(text);
    }
    }
    return {};
}

// A view of the stored UTF-8 with no conversion. A null gives an empty view, and a non-text column
// throws.
std::string_view Table::TextBytes(int slot, int field) const
{
    const Column& column = d->CheckedColumn(slot, field);
    if (column.type != FieldType::Text)
        ThrowConversion(d->fields[field], "text bytes");
    return column.nulls.Get(slot) ? std::string_view() : column.Text(slot);
}

bool Table::AsBoolean(int slot, int field) const
{
    const Column& column = d->CheckedColumn(slot, field);
    if (column.nulls.Get(slot))
        return false;
    switch (column.type) {
    case FieldType::Boolean:
        return column.bools[slot] != 0;
    case FieldType::Integer:
        return column.ints[slot] != 0;
    case FieldType::Text: {
        // Surrounding white space is ignored and the case does not matter. Any other text throws.
        const QString text = AsText(slot, field).trimmed();
        if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return false;
        throw DataSetError(QStringLiteral("Column %1: \"%2\" is not a boolean")
                               .arg(d->ColumnName(field), text)
                               .toStdString());
    }
    default:
        break;
    }
    ThrowConversion(d->fields[field], "boolean");
}

void Table::SetNull(int slot, int field)
{
    d->StoreNull(slot, field);
}

// Each non-native type hands off to its own setter, so conversion, index upkeep and logging happen
// once, in that setter. For date columns the integer is taken as a TDateTime value.
void Table::SetInteger(int slot, int field, qint32 value)
{
    switch (d->CheckedColumn(slot, field).type) {
    case FieldType::Integer:
        return d->StoreValue(slot, field, &Column::ints, value);
    case FieldType::Float:
        return SetFloat(slot, field, value);
    case FieldType::Boolean:
        return SetBoolean(slot, field, value != 0);
    case FieldType::Text:
        return SetText(slot, field, QString::number(value));
    case FieldType::Date:
    case FieldType::DateTime:
        return SetDateTime(slot, field, value);
    }
}

void Table::SetFloat(int slot, int field, double value)
{
    // Checked before the column type, so NaN and infinities are refused for every column type.
    if (!std::isfinite(value))
        throw DataSetError(QStringLiteral("Column %1: the value is not a finite number")
                               .arg(d->ColumnName(field))
                               .toStdString());
    switch (d->CheckedColumn(slot, field).type) {
    case FieldType::Float:
        return d->StoreValue(slot, field, &Column::reals, value);
    case FieldType::Integer:
        // The range test runs before rounding: 2147483647.4 passes and rounds to the maximum,
        // while 2147483647.6 is refused.
        if (value < std::numeric_limits<qint32>::min() ||
            value > std::numeric_limits<qint32>::max())
            throw DataSetError(QStringLiteral("Column %1: %2 is out of the integer range")
                                   .arg(d->ColumnName(field))
                                   .arg(value)
                                   .toStdString());
        return SetInteger(slot, field, static_cast<qint32>(std::llround(value)));
    case FieldType::Text:
        return SetText(slot, field, FormatFloat(value));
    case FieldType::Date:
    case FieldType::DateTime:
        return SetDateTime(slot, field, value);
    case FieldType::Boolean:
        ThrowConversion(d->fields[field], "float");
    }
}

void Table::SetDateTime(int slot, int field, TDateTime value)
{
    const FieldType type = d->CheckedColumn(slot, field).type;
    if (type == FieldType::Float)
        return SetFloat(slot, field, value);
    if (type != FieldType::Date && type != FieldType::DateTime)
        ThrowConversion(d->fields[field], "date-time");
    // For a Date column ToMilliseconds drops the time of day. Values outside the storable years
    // throw before anything is stored.
    d->StoreValue(slot, field, &Column::times, ToMilliseconds(value, type == FieldType::Date));
}

void Table::SetText(int slot, int field, const QString& value)
{
    const Column& target = d->CheckedColumn(slot, field);
    switch (target.type) {
    case FieldType::Text: {
        // Many texts written are empty: nothing to clean, cut or convert.
        const QByteArray utf8 =
            value.isEmpty() ? QByteArray()
                            : CutToWidth(WithoutControlCharacters(value), target.width).toUtf8();
        // utf8 is captured by reference; Write runs the lambda before returning, while utf8 is
        // still alive.
        return d->Write(slot, field, [slot, &utf8](Column& column) {
            column.StoreText(slot, std::string_view(utf8.constData(), utf8.size()));
        });
    }
    case FieldType::Integer: {
        const std::optional<qint64> number = ParseInteger(value);
        if (!number || *number < std::numeric_limits<qint32>::min() ||
            *number > std::numeric_limits<qint32>::max())
            throw DataSetError(QStringLiteral("Column %1: \"%2\" is not an integer")
                                   .arg(d->ColumnName(field), value)
                                   .toStdString());
        return SetInteger(slot, field, static_cast<qint32>(*number));
    }
    case FieldType::Float: {
        const std::optional<double> number = ParseFloat(value);
        if (!number)
            throw DataSetError(QStringLiteral("Column %1: \"%2\" is not a number")
                                   .arg(d->ColumnName(field), value)
                                   .toStdString());
        return SetFloat(slot, field, *number);
    }
    case FieldType::Boolean: {
        const QString text = value.trimmed();
        if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return SetBoolean(slot, field, true);
        if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return SetBoolean(slot, field, false);
        throw DataSetError(QStringLiteral("Column %1: \"%2\" is not a boolean")
                               .arg(d->ColumnName(field), value)
                               .toStdString());
    }
    // Text cannot be written to date columns; these cases fall through to the conversion error.
    case FieldType::Date:
    case FieldType::DateTime:
        break;
    }
    ThrowConversion(d->fields[field], "text");
}

void Table::SetBoolean(int slot, int field, bool value)
{
    switch (d->CheckedColumn(slot, field).type) {
    case FieldType::Boolean:
        return d->StoreValue(slot, field, &Column::bools, quint8(value ? 1 : 0));
    case FieldType::Integer:
        return SetInteger(slot, field, value ? 1 : 0);
    case FieldType::Text:
        // Written in capitals, and SetText on a boolean column reads these back case-blind.
        return SetText(slot, field, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    default:
        ThrowConversion(d->fields[field], "boolean");
    }
}

int Table::AppendRow()
{
    // The hook is asked before the row exists, so a refusal changes nothing.
    ThrowWhenRowRefused(*this);
    const int slot = d->AppendRow();
    // Logged after the row exists, so FileRow maps the new slot.
    if (d->recording)
        d->RecordAppend(slot);
    return slot;
}

void Table::ReserveRows(int count)
{
    // Counts of zero or less are ignored.
    if (count > 0)
        d->ReserveRows(count);
}

void Table::AppendRowsOf(const Table& other)
{
    // Everything is checked before the first row moves, so a refusal leaves this table as it
    // was.
    if (other.d->columns.size() != d->columns.size())
        throw DataSetError("The rows to append have other columns");
    for (std::size_t field = 0; field < d->columns.size(); ++field) {
        const Column& column = d->columns[field];
        if (other.d->columns[field].type != column.type)
            throw DataSetError("The rows to append have other columns");
        if (!column.CanAppendAll(other.d->columns[field]))
            throw DataSetError("Text column storage exceeds 4 GiB");
    }
    // Summed in 64 bits, so the total cannot overflow before it is compared with the int limit.
    if (qint64(d->slotCount) + other.d->slotCount > std::numeric_limits<int>::max())
        throw DataSetError("Table is full");
    const int firstNewSlot = d->slotCount;
    // Whole columns can be copied only when every source slot is live. Otherwise the live rows are
    // copied one at a time and deleted slots are left out. changeCount rises once on the bulk
    // path.
    if (other.d->liveCount == other.d->slotCount) {
        // No deleted rows: whole columns at once.
        for (std::size_t field = 0; field < d->columns.size(); ++field)
            d->columns[field].AppendAll(other.d->columns[field]);
        d->slotCount += other.d->slotCount;
        d->liveCount += other.d->liveCount;
        d->live.ResizeSet(std::size_t(d->slotCount));
        ++d->changeCount;
    } else {
        for (int from = other.NextLiveSlot(0); from < other.SlotCount();
             from = other.NextLiveSlot(from + 1)) {
            const int to = d->AppendRow();
            for (std::size_t field = 0; field < d->columns.size(); ++field)
                d->columns[field].CopyCell(other.d->columns[field], from, to);
        }
    }
    // The copies bypass Write, so the indexes are rebuilt once after all rows are in.
    d->RebuildIndexes();
    // Each new row is logged as an append plus one cell entry per non-null value, the same as if
    // it had been written one cell at a time.
    if (d->recording) {
        for (int slot = d->NextLiveSlot(firstNewSlot); slot < d->slotCount;
             slot = d->NextLiveSlot(slot + 1)) {
            d->RecordAppend(slot);
            for (int field = 0; field < int(d->columns.size()); ++field) {
                if (!d->columns[std::size_t(field)].nulls.Get(slot))
                    d->RecordCell(slot, field);
            }
        }
    }
}

void Table::DeleteRow(int slot)
{
    ThrowWhenRowRefused(*this);
    if (!IsLive(slot))
        throw DataSetError("No such row");
    // Logged before the row is deleted.
    if (d->recording)
        d->RecordDelete(slot);
    d->DeleteRow(slot);
}

void Table::Clear()
{
    // A clear is a single code with no operand. The file-row mapping is forgotten because no
    // earlier row remains.
    d->ClearRows();
    if (d->recording)
        d->PutNumber(detail::kChangeClear);
    d->ForgetFileRows();
}

// ---- change recording ----

void Table::SetChangeRecording(bool on)
{
    // Turning recording off discards anything logged; turning it on keeps what is already in the
    // log.
    d->recording = on;
    if (!on)
        d->changeLog.Clear();
}

bool Table::ChangeRecording() const
{
    return d->recording;
}

QByteArray Table::TakeRecordedChanges()
{
    return d->changeLog.Take();
}

void Table::MarkWrittenToFile()
{
    d->changeLog.Clear();
    d->ForgetFileRows();
    // With no deleted slots, slots already equal file rows and the mapping stays empty.
    if (d->liveCount == d->slotCount)
        return;
    // Otherwise each slot maps to the number of live slots before it, which is its row in the file
    // just written.
    d->fileRowOf.resize(std::size_t(d->slotCount));
    int row = 0;
    for (int slot = 0; slot < d->slotCount; ++slot) {
        d->fileRowOf[std::size_t(slot)] = row;
        if (d->live.Get(slot))
            ++row;
    }
    d->writtenSlots = d->slotCount;
    d->writtenRows = d->liveCount;
}

bool Table::ApplyChanges(std::string_view changes, QString* error)
{
    // Replay addresses rows by file row, which equals the slot only while no file-row mapping is
    // in effect.
    if (!d->fileRowOf.empty() || d->writtenSlots != d->writtenRows) {
        if (error)
            *error = QStringLiteral("the table has changed since its file was read");
        return false;
    }
    // Recording is off during replay so applied changes are not logged again. The previous setting
    // comes back even when a change is refused.
    const bool recording = std::exchange(d->recording, false);
    detail::ChangeReader reader(changes);
    bool ok = true;
    // Stops at the first refused change; the changes before it stay applied.
    while (ok && !reader.AtEnd())
        ok = d->ApplyChange(reader, error);
    d->recording = recording;
    return ok;
}

namespace {

bool Refuse(QString* error, const detail::ChangeReader& reader, const char* what)
{
    if (error)
        *error = QStringLiteral("%1 at byte %2 of the changes")
                     .arg(QLatin1String(what))
                     .arg(reader.Position());
    return false;
}

// The range of dates a table file can hold: years 1 to 9999.
bool IsStorableTime(qint64 milliseconds, FieldType type)
{
    // Computed once: from the first millisecond of year 1 to the last millisecond of year 9999.
    static const qint64 first = (detail::DaysFromCivil(1, 1, 1) - detail::EpochDays()) * 86400000;
    static const qint64 last =
        (detail::DaysFromCivil(9999, 12, 31) - detail::EpochDays() + 1) * 86400000 - 1;
    if (milliseconds < first || milliseconds > last)
        return false;
    // A Date value must be a whole number of days, that is, fall on midnight.
    return type != FieldType::Date || milliseconds % 86400000 == 0;
}

// Texts a table file can hold: UTF-8 without control characters other than TAB, CR, LF, and
// without U+FFFE and U+FFFF (in UTF-8 these byte runs stand for nothing else).
bool IsStorableText(std::string_view text)
{
    // Control characters can be checked byte by byte, because in UTF-8 any byte below 0x20 is that
    // ASCII character.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n')
            return false;
    }
    return text.find("\xEF\xBF\xBE") == std::string_view::npos &&
           text.find("\xEF\xBF\xBF") == std::string_view::npos && detail::IsValidUtf8(text);
}

// Characters (code points) of valid UTF-8: every byte that does not continue a sequence.
std::size_t CharacterCount(std::string_view utf8)
{
    // For example, 'é' is C3 A9 and counts as one character, because A9 continues a sequence.
    return std::size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

// Clear takes no operand, a cell change has its own layout, and append and delete carry one 32-bit
// row.
bool Table::Impl::ApplyChange(detail::ChangeReader& reader, QString* error)
{
    char code = 0;
    reader.Read(&code);
    if (code == detail::kChangeClear) {
        ClearRows();
        return true;
    }
    if (code == detail::kChangeCell)
        return ApplyCell(reader, error);
    quint32 row = 0;
    if ((code != detail::kChangeAppend && code != detail::kChangeDelete) || !reader.Read(&row))
        return Refuse(error, reader, "unknown change");
    if (code == detail::kChangeAppend) {
        // An append must name the next slot, so replay reproduces the slot numbering exactly. With
        // 10 slots, only row 10 is accepted.
        if (row != quint32(slotCount))
            return Refuse(error, reader, "a new row out of sequence");
        AppendRow();
        return true;
    }
    // A row out of range, or one already deleted, is refused.
    if (row >= quint32(slotCount) || !live.Get(row))
        return Refuse(error, reader, "deleting a row that does not exist");
    DeleteRow(int(row));
    return true;
}

bool Table::Impl::ApplyCell(detail::ChangeReader& reader, QString* error)
{
    quint32 row = 0;
    quint16 field = 0;
    quint8 null = 0;
    // The null flag must be exactly 0 or 1.
    if (!reader.Read(&row) || !reader.Read(&field) || !reader.Read(&null) || null > 1)
        return Refuse(error, reader, "a cell change cut short");
    if (row >= quint32(slotCount) || !live.Get(row) || field >= columns.size())
        return Refuse(error, reader, "a cell that does not exist");
    const int slot = int(row);
    if (null) {
        StoreNull(slot, field);
        return true;
    }
    const FieldType type = columns[field].type;
    bool stored = false;
    switch (type) {
    case FieldType::Integer:
        // Each type vets its raw value: any int, finite doubles, times within the storable years
        // (whole days for Date), and booleans of 0 or 1.
        stored = ApplyValue(reader, slot, field, &Column::ints, [](qint32) { return true; });
        break;
    case FieldType::Float:
        stored = ApplyValue(reader, slot, field, &Column::reals,
                            [](double value) { return std::isfinite(value); });
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        stored = ApplyValue(reader, slot, field, &Column::times,
                            [type](qint64 value) { return IsStorableTime(value, type); });
        break;
    case FieldType::Boolean:
        stored = ApplyValue(reader, slot, field, &Column::bools,
                            [](quint8 value) { return value <= 1; });
        break;
    case FieldType::Text:
        stored = ApplyText(reader, slot, field);
        break;
    }
    if (stored)
        return true;
    return Refuse(error, reader, "a value that does not fit its column");
}

bool Table::Impl::ApplyText(detail::ChangeReader& reader, int slot, int field)
{
    quint32 size = 0;
    std::string_view text;
    // The text must be fit for a file: valid UTF-8 with no disallowed characters, and within the
    // field's width counted in code points.
    if (!reader.Read(&size) || !reader.ReadBytes(size, &text) || !IsStorableText(text) ||
        (fields[field].width > 0 && CharacterCount(text) > std::size_t(fields[field].width)))
        return false;
    Write(slot, field, [slot, text](Column& column) { column.StoreText(slot, text); });
    return true;
}

// ---- indexes ----

void Table::AddIndex(QStringView column)
{
    // Only integer columns can be indexed. Indexing a column that already has an index does
    // nothing.
    const int field = RequireField(column);
    if (d->fields[field].type != FieldType::Integer)
        throw DataSetError(
            QStringLiteral("Column %1 is not an integer column").arg(column).toStdString());
    if (HasIndex(field))
        return;
    d->indexes.push_back(std::make_unique<HashIndex>(d->fields[field].name));
    d->RebindIndexes();
}

bool Table::HasIndex(int field) const
{
    return field >= 0 && field < static_cast<int>(d->indexOfField.size()) &&
           d->indexOfField[field] >= 0;
}

Table::SlotRange Table::Matches(int field, qint32 value) const
{
    // With an index, the range follows that index's links. Otherwise the field and type are
    // checked and SlotRange goes over the column itself.
    if (const HashIndex* index = HasIndex(field) ? d->IndexOf(field) : nullptr)
        return SlotRange(index->NextLinks(), index->First(value));
    if (field < 0 || field >= d->fields.size())
        throw DataSetError("Column number out of range");
    if (d->columns[field].type != FieldType::Integer)
        ThrowConversion(d->fields[field], "integer");
    return SlotRange(this, field, value);
}

void Table::PrefetchMatches(int field, qint32 value) const
{
    // Only indexed columns have anything to prefetch; other columns do nothing.
    if (HasIndex(field))
        d->IndexOf(field)->Prefetch(value);
}

// No range checks here: field must be a valid integer column, as Matches checks before building a
// range. The value comparison runs first, then deleted and null slots are skipped.
int Table::ScanFrom(int field, qint32 value, int fromSlot) const
{
    const Column& column = d->columns[field];
    for (int slot = fromSlot; slot < d->slotCount; ++slot) {
        if (column.ints[slot] == value && d->live.Get(slot) && !column.nulls.Get(slot))
            return slot;
    }
    return -1;
}

std::vector<int> Table::Find(int field, qint32 value) const
{
    std::vector<int> slots;
    // With an index its count sizes the vector up front; without one the vector grows as matches
    // come.
    if (HasIndex(field))
        slots.reserve(std::size_t(d->IndexOf(field)->CountOf(value)));
    for (const int slot : Matches(field, value))
        slots.push_back(slot);
    return slots;
}

int Table::FindFirst(int field, qint32 value) const
{
    const SlotRange matches = Matches(field, value);
    // Returns -1 when nothing matches.
    return matches.empty() ? -1 : *matches.begin();
}

quint64 Table::ChangeCount() const
{
    return d->changeCount;
}

quint64 Table::SchemaVersion() const
{
    return d->schemaVersion;
}

int Table::PreviousLiveSlot(int fromSlot) const
{
    return d->PreviousLiveSlot(fromSlot);
}

} // namespace vardomel
