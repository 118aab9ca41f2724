#pragma once

#include "platform/core/atomicfile.h"
#include "platform/core/datetime.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vardomel {

// A programming or data error inside the table layer (unknown column, reading a closed
// data set, a wrong type). The archive operations catch it at their boundary and turn it
// into a result code; it never reaches a window.
class DataSetError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The column types of a client-dataset XML data packet.
enum class FieldType
{
    Integer,  // i4
    Float,    // r8 (SUBTYPE="Money" for currency)
    Text,     // string, WIDTH in characters
    Date,     // date: yyyymmdd
    DateTime, // dateTime: yyyymmddThh:nn:sszzz
    Boolean,  // boolean: TRUE / FALSE
};

// Part of a packet's metadata that this layer does not interpret: kept as read (entities
// expanded, text decoded) and written back. A node with an empty name is a run of text.
struct XmlNode
{
    QString name;
    QList<QPair<QString, QString>> attributes;
    QString text;
    std::vector<XmlNode> children;
};

// A column's markup beyond name, type, width and subtype, kept in file order.
struct KeptMarkup
{
    QList<QPair<QString, QString>> attributes;
    std::vector<XmlNode> children;
};

// The fault seam of the rows: when set, the hook is asked before a row is appended to or
// deleted from any table (which it is told) and answers true to refuse it; AppendRow or DeleteRow
// then throws DataSetError as a full table would, changing nothing. Unset (the default) it costs
// one test.
class Table;
using RowFaultHook = std::function<bool(const Table& table)>;
void SetRowFaultHook(RowFaultHook hook);

// The type in words for messages: "integer", "float", "text", "date", "date-time", "boolean".
QString TypeDescription(FieldType type);

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Integer;
    int width = 0;   // text capacity in characters; 0 for other types
    QString subtype; // e.g. "Money"; empty when absent
    KeptMarkup kept; // written back unchanged
};

// One table in memory: the column definitions and the rows of one table file.
//
// Rows live in slots. A deleted row's slot stays empty, so slot numbers of live rows never
// change and indexes stay valid; slots are visited in ascending order, which is the table's
// row order (a new row is always appended at the end).
//
// Integer columns can carry a hash index (AddIndex); lookups through it cost O(1) plus the
// number of matches. Indexes are kept up to date by every change.
class Table
{
public:
    Table();
    explicit Table(QVector<FieldDef> fields);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // ---- files ----
    // Reads a data packet. A declared encoding is read as declared; otherwise a file that is
    // not valid UTF-8 throughout is read as Windows-1251. A packet with a change log has its
    // changes applied. Metadata this layer does not interpret (FIELD attributes and
    // children, PARAMS and other METADATA children) is kept and written back. The rows are
    // replaced only by a whole read: on failure returns false, leaves the table (and the views
    // over it) as it was and sets *error to a text that names sourceName.
    bool LoadFromFile(const QString& path, QString* error);
    bool LoadFromBytes(const QByteArray& packet, const QString& sourceName, QString* error);
    // Writes every live row (no change log), atomically for files.
    bool SaveToFile(const QString& path, QString* error,
                    FolderSync folderSync = FolderSync::Now) const;
    QByteArray SaveToBytes() const;
    // Writes the packet into an opened writer, which the caller then commits.
    bool WriteTo(AtomicFileWriter& writer) const;

    // ---- columns ----
    const QVector<FieldDef>& Fields() const;
    int FieldIndex(QStringView name) const;   // case-insensitive; -1 when unknown
    int FieldIndex(QLatin1String name) const; // the same, for a name given as Latin-1
    int RequireField(QStringView name) const; // throws DataSetError naming the column

    // ---- rows ----
    int RowCount() const;  // live rows
    int SlotCount() const; // live and deleted slots; slots are 0 .. SlotCount()-1
    bool IsLive(int slot) const;
    int NextLiveSlot(int fromSlot) const;     // first live slot >= fromSlot, or SlotCount()
    int PreviousLiveSlot(int fromSlot) const; // last live slot <= fromSlot, or -1

    bool IsNull(int slot, int field) const;
    qint32 AsInteger(int slot, int field) const;     // null reads as 0
    double AsFloat(int slot, int field) const;       // null reads as 0.0
    TDateTime AsDateTime(int slot, int field) const; // null reads as 0.0
    QString AsText(int slot, int field) const;       // null reads as empty
    bool AsBoolean(int slot, int field) const;       // null reads as false
    // The UTF-8 bytes of a text cell, without making a string of them (null and empty read
    // as empty); valid until the table changes. Only for text columns.
    std::string_view TextBytes(int slot, int field) const;
    // Reads of another type convert as the platform did (integer column as text gives its
    // decimal digits, text as integer parses or throws DataSetError, ...).

    void SetNull(int slot, int field);
    void SetInteger(int slot, int field, qint32 value);
    void SetFloat(int slot, int field, double value);
    void SetDateTime(int slot, int field, TDateTime value);
    void SetText(int slot, int field, const QString& value); // cut to the width in characters
    void SetBoolean(int slot, int field, bool value);

    int AppendRow(); // a new live row of nulls at the end; returns its slot
    // Room for count more rows: appending that many moves no storage.
    void ReserveRows(int count);
    // Appends copies of the other table's live rows, in their order. The other table must
    // have the same column types in the same order (DataSetError otherwise).
    void AppendRowsOf(const Table& other);
    void DeleteRow(int slot);
    void Clear(); // removes every row, keeps the columns

    // ---- indexes ----
    void AddIndex(QStringView column); // integer columns only; idempotent
    bool HasIndex(int field) const;
    class SlotRange;
    // Live slots whose column equals value, ascending. Uses the index when there is one,
    // else scans.
    std::vector<int> Find(int field, qint32 value) const;
    // Asks the memory ahead for what Matches(field, value) reads first, so that a reader
    // of many keys waits for several at once; nothing for a column without an index.
    void PrefetchMatches(int field, qint32 value) const;
    // The same slots, walked one by one without a list of them being made: for readers
    // that visit the matches of many values. Valid until the table changes.
    SlotRange Matches(int field, qint32 value) const;
    int FindFirst(int field, qint32 value) const; // first such slot, or -1

    // ---- change recording, for a journal of commits ----
    // While recording, every change to the rows is also written to a compact log. The log
    // speaks of the rows of the table's file, as loaded or as last written (MarkWrittenToFile):
    // applying the log to the rows the file holds (ApplyChanges) gives this table's rows.
    void SetChangeRecording(bool on);
    bool ChangeRecording() const;
    // The changes recorded since the last call (or since the file); the log starts empty
    // again.
    QByteArray TakeRecordedChanges();
    // The table's file now holds exactly its live rows, in order: the log starts from them.
    void MarkWrittenToFile();
    // Applies a log taken from a table with the same columns whose file held these rows.
    // False, with *error saying what does not fit, for a log that does not describe a change
    // of these rows; the changes before that point stay applied.
    bool ApplyChanges(std::string_view changes, QString* error);

    // Incremented by every change; cursors use it to notice that their rows changed.
    quint64 ChangeCount() const;
    // Incremented whenever the column definitions are replaced (a load); cursors re-resolve
    // their column names when it changes.
    quint64 SchemaVersion() const;

private:
    // The first live slot from fromSlot on whose column equals value, or -1: the walk of a
    // column without an index.
    int ScanFrom(int field, qint32 value, int fromSlot) const;

    struct Impl;
    std::unique_ptr<Impl> FreshStore() const; // empty, with this table's indexes and counters
    void TakeStore(std::unique_ptr<Impl> fresh);
    std::unique_ptr<Impl> d;
};

// The live slots of a table whose column equals a value, in ascending order (Table::Matches):
//   for (const int slot : table.Matches(field, id)) ...
// An empty range when default-constructed.
class Table::SlotRange
{
public:
    class Iterator
    {
    public:
        using value_type = int;
        using difference_type = std::ptrdiff_t;

        int operator*() const { return slot_; }
        Iterator& operator++()
        {
            slot_ = range_->After(slot_);
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return slot_ < 0; }

    private:
        friend class SlotRange;
        Iterator(const SlotRange* range, int slot) : range_(range), slot_(slot) {}

        const SlotRange* range_;
        int slot_;
    };

    SlotRange() = default;
    Iterator begin() const { return {this, first_}; }
    std::default_sentinel_t end() const { return {}; }
    bool empty() const { return first_ < 0; }

private:
    friend class Table;
    // Through an index: nextLinks chains the matching slots.
    SlotRange(const int* nextLinks, int first) : nextLinks_(nextLinks), first_(first) {}
    // Through a scan of the column.
    SlotRange(const Table* table, int field, qint32 value)
        : table_(table), field_(field), value_(value), first_(table->ScanFrom(field, value, 0))
    {
    }
    int After(int slot) const
    {
        return nextLinks_ ? nextLinks_[slot] : table_->ScanFrom(field_, value_, slot + 1);
    }

    const int* nextLinks_ = nullptr;
    const Table* table_ = nullptr;
    int field_ = -1;
    qint32 value_ = 0;
    int first_ = -1;
};

} // namespace vardomel
