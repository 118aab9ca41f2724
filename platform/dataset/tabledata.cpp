#include "platform/dataset/tabledata.h"

#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace vardomel::detail {

// Howard Hinnant's civil-calendar algorithms (proleptic Gregorian, valid for all years).
qint64 DaysFromCivil(int year, int month, int day)
{
    const qint64 y = static_cast<qint64>(year) - (month <= 2 ? 1 : 0);
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 mp = (month + 9) % 12;
    const qint64 doy = (153 * mp + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(qint64 days, int* year, int* month, int* day)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 doe = days - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *year = static_cast<int>(yoe + era * 400 + (*month <= 2 ? 1 : 0));
}

qint64 EpochDays()
{
    static const qint64 epoch = DaysFromCivil(1899, 12, 30);
    return epoch;
}

// ---- Column ----

void Column::AppendNull()
{
    // One row at a time, as a writer appends: cheaper than a resize to one more.
    nulls.PushBack(true);
    ForEachCellStore(*this, [](auto& cells) { cells.push_back({}); });
}

void Column::ResizeWithNulls(std::size_t rows)
{
    nulls.ResizeSet(rows);
    ForEachCellStore(*this, [rows](auto& cells) { cells.resize(rows); });
}

void Column::PopBack()
{
    nulls.PopBack();
    if (type == FieldType::Text)
        poolGarbage += textLengths.back();
    ForEachCellStore(*this, [](auto& cells) { cells.pop_back(); });
}

void Column::Reserve(std::size_t rows)
{
    nulls.Reserve(rows);
    ForEachCellStore(*this, [rows](auto& cells) { cells.reserve(rows); });
}

void Column::ShrinkToFit()
{
    nulls.ShrinkToFit();
    ints.shrink_to_fit();
    reals.shrink_to_fit();
    times.shrink_to_fit();
    bools.shrink_to_fit();
    textOffsets.shrink_to_fit();
    textLengths.shrink_to_fit();
    pool.shrink_to_fit();
}

void Column::Clear()
{
    nulls.Clear();
    ints.clear();
    reals.clear();
    times.clear();
    bools.clear();
    textOffsets.clear();
    textLengths.clear();
    pool.clear();
    poolGarbage = 0;
}

void Column::StoreText(int slot, std::string_view utf8)
{
    nulls.Set(slot, false);
    const quint32 oldLength = textLengths[slot];
    if (utf8.size() <= oldLength) {
        // Overwrite in place; the unused tail becomes garbage.
        std::copy(utf8.begin(), utf8.end(), pool.begin() + textOffsets[slot]);
        poolGarbage += oldLength - utf8.size();
        textLengths[slot] = static_cast<quint32>(utf8.size());
        return;
    }
    poolGarbage += oldLength;
    if (poolGarbage > 4096 && poolGarbage > pool.size() / 2)
        CompactPool(static_cast<int>(textOffsets.size()));
    if (pool.size() + utf8.size() > std::numeric_limits<quint32>::max())
        throw DataSetError("Text column storage exceeds 4 GiB");
    textOffsets[slot] = static_cast<quint32>(pool.size());
    textLengths[slot] = static_cast<quint32>(utf8.size());
    pool.append(utf8);
}

void Column::ReleaseText(int slot)
{
    poolGarbage += textLengths[slot];
    textLengths[slot] = 0;
    textOffsets[slot] = 0;
}

void Column::CompactPool(int slotCount)
{
    std::string compacted;
    compacted.reserve(pool.size() - std::min(poolGarbage, pool.size()));
    for (int slot = 0; slot < slotCount; ++slot) {
        const std::string_view text = Text(slot);
        textOffsets[slot] = static_cast<quint32>(compacted.size());
        compacted.append(text);
    }
    pool.swap(compacted);
    poolGarbage = 0;
}

void Column::MoveCell(int from, int to)
{
    if (type == FieldType::Text) {
        ReleaseText(to);
        textOffsets[to] = textOffsets[from];
        textLengths[to] = textLengths[from];
        textLengths[from] = 0;
        nulls.Set(to, nulls.Get(from));
        return;
    }
    CopyCell(*this, from, to);
}

void Column::CopyCell(const Column& source, int from, int to)
{
    const bool isNull = source.nulls.Get(from);
    switch (type) {
    case FieldType::Integer:
        ints[to] = source.ints[from];
        break;
    case FieldType::Float:
        reals[to] = source.reals[from];
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        times[to] = source.times[from];
        break;
    case FieldType::Boolean:
        bools[to] = source.bools[from];
        break;
    case FieldType::Text:
        if (isNull)
            ReleaseText(to);
        else if (&source == this)
            StoreText(to, std::string(source.Text(from))); // the view would alias this pool
        else
            StoreText(to, source.Text(from));
        break;
    }
    nulls.Set(to, isNull);
}

bool Column::CanAppendAll(const Column& source) const
{
    return type != FieldType::Text ||
           pool.size() + source.pool.size() <= std::numeric_limits<quint32>::max();
}

void Column::AppendAll(const Column& source)
{
    for (std::size_t i = 0; i < source.nulls.Size(); ++i)
        nulls.PushBack(source.nulls.Get(i));
    const auto append = [](auto& target, const auto& from) {
        target.insert(target.end(), from.begin(), from.end());
    };
    switch (type) {
    case FieldType::Integer:
        return append(ints, source.ints);
    case FieldType::Float:
        return append(reals, source.reals);
    case FieldType::Date:
    case FieldType::DateTime:
        return append(times, source.times);
    case FieldType::Boolean:
        return append(bools, source.bools);
    case FieldType::Text: {
        const auto base = static_cast<quint32>(pool.size());
        pool.append(source.pool);
        poolGarbage += source.poolGarbage;
        for (const quint32 offset : source.textOffsets)
            textOffsets.push_back(base + offset);
        append(textLengths, source.textLengths);
        return;
    }
    }
}

// ---- HashIndex ----

void HashIndex::GrowTo(int slotCount)
{
    if (static_cast<int>(next_.size()) < slotCount) {
        next_.resize(slotCount, -1);
        prev_.resize(slotCount, -1);
    }
}

void HashIndex::Reserve(int slots, std::size_t moreKeys)
{
    next_.reserve(std::size_t(slots));
    prev_.reserve(std::size_t(slots));
    chains_.Reserve(chains_.Size() + moreKeys);
}

void HashIndex::Rebuild(const Column& column, const BitVector& live, int slotCount)
{
    chains_.Clear();
    next_.assign(slotCount, -1);
    prev_.assign(slotCount, -1);
    for (int slot = 0; slot < slotCount; ++slot) {
        if (live.Get(slot) && !column.nulls.Get(slot))
            Insert(slot, column.ints[slot]);
    }
}

void HashIndex::Insert(int slot, qint32 value)
{
    GrowTo(slot + 1);
    IndexChain& chain = chains_.FindOrAdd(value);
    ++chain.count;
    if (chain.head < 0) {
        chain.head = chain.tail = slot;
        next_[slot] = prev_[slot] = -1;
        return;
    }
    // Walk back from the tail to keep ascending slot order; appends stop at once.
    int after = chain.tail;
    while (after >= 0 && after > slot)
        after = prev_[after];
    const int before = after < 0 ? chain.head : next_[after];
    prev_[slot] = after;
    next_[slot] = before;
    if (after < 0)
        chain.head = slot;
    else
        next_[after] = slot;
    if (before < 0)
        chain.tail = slot;
    else
        prev_[before] = slot;
}

void HashIndex::Remove(int slot, qint32 value)
{
    IndexChain* chain = chains_.Find(value);
    if (!chain)
        return;
    const int before = prev_[slot];
    const int after = next_[slot];
    if (before < 0)
        chain->head = after;
    else
        next_[before] = after;
    if (after < 0)
        chain->tail = before;
    else
        prev_[after] = before;
    next_[slot] = prev_[slot] = -1;
    if (--chain->count == 0)
        chains_.Erase(*chain);
}

int HashIndex::CountOf(qint32 value) const
{
    const IndexChain* chain = chains_.Find(value);
    return chain ? chain->count : 0;
}

QString TextFromUtf8(std::string_view utf8)
{
    if (!utf8.starts_with("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

// ---- TableData ----

void TableData::ClearMetadata()
{
    metadataChildren.clear();
    fieldsPosition = 0;
}

void TableData::SetFields(QVector<FieldDef> newFields)
{
    fields = std::move(newFields);
    columns.clear();
    columns.resize(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        columns[i].type = fields[i].type;
        columns[i].width = fields[i].type == FieldType::Text ? fields[i].width : 0;
    }
    live.Clear();
    slotCount = 0;
    liveCount = 0;
    ++schemaVersion;
    ++changeCount;
    RebindIndexes();
}

void TableData::ClearRows()
{
    for (Column& column : columns)
        column.Clear();
    live.Clear();
    slotCount = 0;
    liveCount = 0;
    ++changeCount;
    RebuildIndexes();
}

int TableData::AppendRow()
{
    if (slotCount == std::numeric_limits<int>::max())
        throw DataSetError("Table is full");
    for (Column& column : columns)
        column.AppendNull();
    live.PushBack(true);
    ++liveCount;
    ++changeCount;
    return slotCount++;
}

void TableData::ReserveRows(int count)
{
    const std::size_t needed =
        std::size_t(slotCount) +
        std::size_t(std::min(count, std::numeric_limits<int>::max() - slotCount));
    if (needed <= live.Capacity())
        return;
    const int slots = int(std::min<std::size_t>(std::max(needed, 2 * live.Capacity()),
                                                std::size_t(std::numeric_limits<int>::max())));
    for (Column& column : columns)
        column.Reserve(std::size_t(slots));
    live.Reserve(std::size_t(slots));
    for (const auto& index : indexes)
        index->Reserve(slots, std::size_t(count));
}

void TableData::ResizeRows(int slots)
{
    for (Column& column : columns)
        column.ResizeWithNulls(static_cast<std::size_t>(slots));
    live.ResizeSet(static_cast<std::size_t>(slots));
    if (slots > slotCount)
        changeCount += static_cast<quint64>(slots - slotCount);
    liveCount += slots - slotCount;
    slotCount = slots;
}

void TableData::DeleteRow(int slot)
{
    for (const auto& index : indexes) {
        if (index->field >= 0 && !columns[index->field].nulls.Get(slot))
            index->Remove(slot, columns[index->field].ints[slot]);
    }
    for (Column& column : columns) {
        if (column.type == FieldType::Text)
            column.ReleaseText(slot);
        column.nulls.Set(slot, true);
    }
    live.Set(slot, false);
    --liveCount;
    ++changeCount;
}

int TableData::NextLiveSlot(int fromSlot) const
{
    int slot = std::max(fromSlot, 0);
    while (slot < slotCount && !live.Get(slot))
        ++slot;
    return slot;
}

int TableData::PreviousLiveSlot(int fromSlot) const
{
    int slot = std::min(fromSlot, slotCount - 1);
    while (slot >= 0 && !live.Get(slot))
        --slot;
    return slot;
}

void TableData::RebindIndexes()
{
    indexOfField.assign(fields.size(), -1);
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        HashIndex& index = *indexes[i];
        index.field = -1;
        for (int f = 0; f < fields.size(); ++f) {
            if (fields[f].type == FieldType::Integer &&
                fields[f].name.compare(index.ColumnName(), Qt::CaseInsensitive) == 0) {
                index.field = f;
                indexOfField[f] = static_cast<int>(i);
                break;
            }
        }
    }
    RebuildIndexes();
}

void TableData::RebuildIndexes()
{
    for (const auto& index : indexes) {
        if (index->field >= 0)
            index->Rebuild(columns[index->field], live, slotCount);
    }
}

void TableData::Compact()
{
    int target = 0;
    for (int slot = 0; slot < slotCount; ++slot) {
        if (!live.Get(slot))
            continue;
        if (target != slot) {
            for (Column& column : columns)
                column.MoveCell(slot, target);
        }
        ++target;
    }
    for (Column& column : columns) {
        for (int slot = slotCount; slot > target; --slot)
            column.PopBack();
        if (column.type == FieldType::Text)
            column.CompactPool(target);
    }
    live.Clear();
    for (int slot = 0; slot < target; ++slot)
        live.PushBack(true);
    slotCount = liveCount = target;
    ++changeCount;
    RebuildIndexes();
}

void TableData::ShrinkToFit()
{
    for (Column& column : columns)
        column.ShrinkToFit();
    live.ShrinkToFit();
}

} // namespace vardomel::detail
