#pragma once

// The storage behind a Table: one typed vector per column, null and live bitmaps, texts as
// UTF-8 in one pool per column, and hash indexes on integer columns. Shared by the table and
// the data-packet codec; nothing outside platform/dataset includes it.

#include "platform/core/intkeytable.h"
#include "platform/dataset/table.h"

#include <QStringList>

#include <bit>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vardomel::detail {

class BitVector
{
public:
    // A vector with no bit set (a column without nulls) answers without reading its words:
    // a reader of rows scattered over a large table then waits for the cells alone.
    bool Get(std::size_t i) const { return setCount_ != 0 && ((words_[i >> 6] >> (i & 63)) & 1U); }
    void Set(std::size_t i, bool value)
    {
        quint64& word = words_[i >> 6];
        const quint64 mask = quint64{1} << (i & 63);
        if (((word & mask) != 0) == value)
            return;
        word ^= mask;
        if (value)
            ++setCount_;
        else
            --setCount_;
    }
    void PushBack(bool value)
    {
        if ((size_ & 63) == 0)
            words_.push_back(0);
        ++size_;
        Set(size_ - 1, value);
    }
    void PopBack() { Resize(size_ - 1); }
    void Resize(std::size_t size)
    {
        if (size < size_)
            setCount_ -= CountSet(size, size_);
        words_.resize((size + 63) / 64, 0);
        size_ = size;
        if (size_ & 63)
            words_.back() &= (quint64{1} << (size_ & 63)) - 1;
    }
    // Grows to `size` with the new bits set, or shrinks to it.
    void ResizeSet(std::size_t size)
    {
        std::size_t i = size_;
        Resize(size);
        for (; i < size_ && (i & 63); ++i)
            Set(i, true);
        for (; i + 64 <= size_; i += 64) {
            words_[i >> 6] = ~quint64{0};
            setCount_ += 64;
        }
        for (; i < size_; ++i)
            Set(i, true);
    }
    void Reserve(std::size_t size) { words_.reserve((size + 63) / 64); }
    std::size_t Capacity() const { return words_.capacity() * 64; }
    void ShrinkToFit() { words_.shrink_to_fit(); }
    void Clear()
    {
        words_.clear();
        size_ = 0;
        setCount_ = 0;
    }
    std::size_t Size() const { return size_; }

private:
    // The bits set in [from, to).
    std::size_t CountSet(std::size_t from, std::size_t to) const
    {
        std::size_t count = 0;
        for (std::size_t i = from; i < to && (i & 63); ++i)
            count += Get(i);
        for (std::size_t i = (from + 63) & ~std::size_t{63}; i < to; i += 64) {
            const quint64 word = words_[i >> 6];
            count += std::size_t(
                std::popcount(to - i >= 64 ? word : word & ((quint64{1} << (to - i)) - 1)));
        }
        return count;
    }

    std::vector<quint64> words_;
    std::size_t size_ = 0;
    std::size_t setCount_ = 0;
};

// Days between 0000-03-01 based civil dates and 1899-12-30, proleptic Gregorian calendar.
qint64 DaysFromCivil(int year, int month, int day);
void CivilFromDays(qint64 days, int* year, int* month, int* day);
qint64 EpochDays(); // DaysFromCivil(1899, 12, 30)

// UTF-8 text as a QString. Unlike QString::fromUtf8 it keeps a leading U+FEFF: inside a
// value or a name that is a character, not a byte-order mark.
QString TextFromUtf8(std::string_view utf8);

struct Column
{
    FieldType type = FieldType::Integer;
    int width = 0;
    BitVector nulls; // set = null
    std::vector<qint32> ints;
    std::vector<double> reals;
    std::vector<qint64> times; // milliseconds since 1899-12-30, date and date-time columns
    std::vector<quint8> bools;
    std::vector<quint32> textOffsets;
    std::vector<quint32> textLengths;
    std::string pool; // UTF-8 texts, addressed by textOffsets / textLengths
    std::size_t poolGarbage = 0;

    void AppendNull();
    void ResizeWithNulls(std::size_t rows); // new cells are null; shrinking drops the last
    void PopBack();
    void Reserve(std::size_t rows);
    void ShrinkToFit();
    void Clear();
    std::string_view Text(int slot) const
    {
        return {pool.data() + textOffsets[slot], textLengths[slot]};
    }
    void StoreText(int slot, std::string_view utf8); // marks the cell non-null
    void ReleaseText(int slot);                      // the cell's text becomes garbage
    void CompactPool(int slotCount);
    void MoveCell(int from, int to); // within this column; `from` keeps no text
    // Copies cell `from` of `source` (same type; may be this column) into this column's cell `to`.
    void CopyCell(const Column& source, int from, int to);
    // Whether every cell of source (same type) fits into this column's storage.
    bool CanAppendAll(const Column& source) const;
    // Appends every cell of another column of the same type, in slot order; check
    // CanAppendAll first.
    void AppendAll(const Column& source);
};

// Calls store on each vector that holds a column's cells, as its type has them: one, or a
// text column's offsets and lengths.
void ForEachCellStore(auto& column, auto store)
{
    switch (column.type) {
    case FieldType::Integer:
        return store(column.ints);
    case FieldType::Float:
        return store(column.reals);
    case FieldType::Date:
    case FieldType::DateTime:
        return store(column.times);
    case FieldType::Boolean:
        return store(column.bools);
    case FieldType::Text:
        store(column.textOffsets);
        return store(column.textLengths);
    }
}

// A key's chain of slots in a hash index; count 0 marks an unused entry.
struct IndexChain
{
    qint32 key = 0;
    int head = -1;
    int tail = -1;
    int count = 0;
    bool Used() const { return count != 0; }
};

// Hash index on one integer column: key -> chain of slots in ascending order (doubly linked
// through per-slot arrays, so removal is O(1) and appends at the end are O(1)).
class HashIndex
{
public:
    explicit HashIndex(QString columnName) : columnName_(std::move(columnName)) {}
    const QString& ColumnName() const { return columnName_; }
    int field = -1;

    void Rebuild(const Column& column, const BitVector& live, int slotCount);
    void GrowTo(int slotCount);
    // Room for `slots` slots and `moreKeys` more values without growing again.
    void Reserve(int slots, std::size_t moreKeys);
    void Insert(int slot, qint32 value);
    void Remove(int slot, qint32 value);
    int First(qint32 value) const
    {
        const IndexChain* chain = chains_.Find(value);
        return chain ? chain->head : -1;
    }
    void Prefetch(qint32 value) const { chains_.Prefetch(value); }
    int Next(int slot) const { return next_[slot]; }
    // The links from each slot to the next one in its chain (-1 at a chain's end).
    const int* NextLinks() const { return next_.data(); }
    int CountOf(qint32 value) const;

private:
    QString columnName_;
    IntKeyTable<IndexChain> chains_;
    std::vector<int> next_;
    std::vector<int> prev_;
};

struct TableData
{
    QVector<FieldDef> fields;
    std::vector<Column> columns;
    std::vector<std::unique_ptr<HashIndex>> indexes;
    std::vector<int> indexOfField; // field -> position in indexes, or -1
    BitVector live;
    int slotCount = 0;
    int liveCount = 0;
    // METADATA children other than FIELDS (PARAMS among them, without its change log), in
    // file order; FIELDS is written before the child at fieldsPosition.
    std::vector<XmlNode> metadataChildren;
    std::size_t fieldsPosition = 0;
    quint64 changeCount = 0;
    quint64 schemaVersion = 0;

    void SetFields(QVector<FieldDef> newFields); // drops all rows; keeps index column names
    void ClearMetadata();
    void ClearRows();
    int AppendRow();
    // Room for `count` more rows without growing again; beyond the room there is, at least
    // twice that, as growing row by row would take.
    void ReserveRows(int count);
    // Grows to `slots` live rows of nulls, or drops the last rows down to `slots`: a reader
    // that fills rows in blocks takes back the ones it did not use.
    void ResizeRows(int slots);
    void DeleteRow(int slot);
    int NextLiveSlot(int fromSlot) const;
    int PreviousLiveSlot(int fromSlot) const; // last live slot <= fromSlot, or -1
    void RebindIndexes();
    void RebuildIndexes();
    void Compact(); // drops dead slots; live rows keep their order
    void ShrinkToFit();
    HashIndex* IndexOf(int field) const
    {
        const int i = indexOfField[field];
        return i < 0 ? nullptr : indexes[i].get();
    }
};

} // namespace vardomel::detail
