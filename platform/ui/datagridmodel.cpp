/*
 * Turns a Table's live slots into rows for a tree view: order_ holds the slots that pass every
 * column filter, stably sorted by the group columns and then the sort keys, and groups_ splits
 * order_ into nested runs of equal values, one level per group column. Each change to sorting,
 * grouping, filters, sums or the table brackets Rebuild with beginResetModel and endResetModel, so
 * views see a full reset and never a partial change. Sort keys are cached per column in keys_ and
 * only rebuilt after SetTable or Refresh. Model indexes carry in their internal id either a group
 * number or the group whose run holds a data row, so parent, index and SlotAt can move between the
 * two without searching.
 */
#include "platform/ui/datagridmodel.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vardomel {

namespace {

// An index's internal id: a group row is (group << 1) | 1; a data row is
// ((parent group + 1) << 1), parent group -1 at the top level.
quintptr GroupId(int group)
{
    // E.g. group 5 gets id 11; the low bit set marks a group row.
    return (quintptr(group) << 1) | 1U;
}
quintptr LeafId(int parentGroup)
{
    // E.g. a row at the top level gets 0 and a row under group 2 gets 6; ParentOfLeafId(6) gives 2
    // back.
    return quintptr(parentGroup + 1) << 1;
}
bool IsGroupId(quintptr id)
{
    return (id & 1U) != 0;
}
int GroupOfId(quintptr id)
{
    return int(id >> 1);
}
int ParentOfLeafId(quintptr id)
{
    return int(id >> 1) - 1;
}

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString DateTimeText(TDateTime value, bool withDate, bool withTime)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    // A value that does not decode shows as empty text.
    if (!DecodeDateTime(value, &year, &month, &day, &hour, &minute, &second, &millisecond))
        return {};
    QStringList parts;
    if (withDate)
        parts << QStringLiteral("%1-%2-%3")
                     .arg(year, 4, 10, QLatin1Char('0'))
                     .arg(TwoDigits(month), TwoDigits(day));
    if (withTime)
        parts << QStringLiteral("%1:%2:%3")
                     .arg(TwoDigits(hour), TwoDigits(minute), TwoDigits(second));
    return parts.join(QLatin1Char(' '));
}

QString NumberText(double value)
{
    // Up to 15 significant digits; 'g' switches to exponent form for very large or very small
    // values.
    return QString::number(value, 'g', 15);
}

} // namespace

DataGridModel::DataGridModel(QObject* parent) : QAbstractItemModel(parent) {}

DataGridModel::~DataGridModel() = default;

void DataGridModel::SetTable(const Table* table)
{
    beginResetModel();
    table_ = table;
    // Everything keyed by column index refers to the old table, so sorting, grouping, sums and
    // filters are all cleared; with a null table the model has no columns and no rows.
    captions_.clear();
    if (table_)
        for (const FieldDef& field : table_->Fields())
            captions_ << field.name;
    sortColumns_.clear();
    groupColumns_.clear();
    summedColumns_.clear();
    filters_.clear();
    // One empty key cache per column; KeysOf fills a column on first use.
    keys_.assign(std::size_t(captions_.size()), {});
    Rebuild();
    endResetModel();
}

void DataGridModel::Refresh()
{
    beginResetModel();
    // Dropping the caches makes the next sort reread changed table data; sorting, grouping and
    // filters are kept.
    keys_.assign(std::size_t(captions_.size()), {});
    Rebuild();
    endResetModel();
}

QString DataGridModel::Caption(int column) const
{
    return column >= 0 && column < captions_.size() ? captions_[column] : QString();
}

void DataGridModel::SetCaption(int column, const QString& caption)
{
    if (column < 0 || column >= captions_.size())
        return;
    captions_[column] = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    // Group rows show column captions in their text, so top-level rows' column 0 is signalled as
    // well.
    if (!groups_.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

int DataGridModel::FieldColumn(const QString& fieldName) const
{
    return table_ ? table_->FieldIndex(fieldName) : -1;
}

bool DataGridModel::IsNumeric(int column) const
{
    if (!table_ || column < 0 || column >= table_->Fields().size())
        return false;
    const FieldType type = table_->Fields()[column].type;
    // Only integers and floats count as numeric, which decides which columns can be summed and
    // which cells are right-aligned.
    return type == FieldType::Integer || type == FieldType::Float;
}

// ---- sorting, grouping, filters, sums ----

void DataGridModel::SetSortColumns(std::vector<SortColumn> columns)
{
    // Invalid columns are dropped silently before the reset.
    std::erase_if(columns,
                  [&](const SortColumn& c) { return c.column < 0 || c.column >= columnCount(); });
    beginResetModel();
    sortColumns_ = std::move(columns);
    Rebuild();
    endResetModel();
}

void DataGridModel::sort(int column, Qt::SortOrder order)
{
    // A single key replaces all others.
    SetSortColumns({SortColumn{column, order}});
}

void DataGridModel::AddOrFlipSortColumn(int column)
{
    std::vector<SortColumn> columns = sortColumns_;
    const auto found = std::find_if(columns.begin(), columns.end(),
                                    [&](const SortColumn& c) { return c.column == column; });
    // E.g. keys [A asc] with B give [A asc, B asc]; B again gives [A asc, B desc].
    if (found == columns.end())
        columns.push_back({column, Qt::AscendingOrder});
    else
        found->order =
            found->order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    SetSortColumns(std::move(columns));
}

void DataGridModel::SetGroupColumns(std::vector<int> columns)
{
    std::vector<int> unique;
    // Out-of-range columns and repeats are dropped, first occurrence kept: {2, 5, 2, -1} becomes
    // {2, 5}.
    for (int column : columns)
        if (column >= 0 && column < columnCount() &&
            std::find(unique.begin(), unique.end(), column) == unique.end())
            unique.push_back(column);
    beginResetModel();
    groupColumns_ = std::move(unique);
    Rebuild();
    endResetModel();
}

void DataGridModel::AddGroupColumn(int column, int position)
{
    std::vector<int> columns = groupColumns_;
    // An already grouped column is moved, not added twice; e.g. groups {1, 4} with
    // AddGroupColumn(4, 0) become {4, 1}.
    std::erase(columns, column);
    // An out-of-range position appends at the deepest level.
    if (position < 0 || position > int(columns.size()))
        position = int(columns.size());
    columns.insert(columns.begin() + position, column);
    SetGroupColumns(std::move(columns));
}

void DataGridModel::RemoveGroupColumn(int column)
{
    std::vector<int> columns = groupColumns_;
    std::erase(columns, column);
    SetGroupColumns(std::move(columns));
}

void DataGridModel::SetColumnFilter(int column, const QString& value)
{
    if (column < 0 || column >= columnCount())
        return;
    beginResetModel();
    // One filter per column, compared exactly with the cell's text; a new value replaces the old.
    filters_[column] = value;
    Rebuild();
    endResetModel();
}

void DataGridModel::ClearColumnFilter(int column)
{
    // Clearing a column that has no filter causes no reset.
    if (!filters_.count(column))
        return;
    beginResetModel();
    filters_.erase(column);
    Rebuild();
    endResetModel();
}

std::optional<QString> DataGridModel::ColumnFilter(int column) const
{
    const auto found = filters_.find(column);
    if (found == filters_.end())
        return std::nullopt;
    return found->second;
}

QStringList DataGridModel::DistinctValues(int column) const
{
    if (!table_ || column < 0 || column >= columnCount())
        return {};
    QSet<QString> seen;
    // Scans every live slot, so values hidden by other columns' filters are listed too.
    for (int slot = table_->NextLiveSlot(0); slot < table_->SlotCount();
         slot = table_->NextLiveSlot(slot + 1))
        seen.insert(CellText(slot, column));
    // Duplicates are removed by exact text; the sort then ignores case.
    QStringList values(seen.begin(), seen.end());
    std::sort(values.begin(), values.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return values;
}

void DataGridModel::SetSummedColumns(std::vector<int> columns)
{
    // Non-numeric columns are removed, so each sum is a number.
    std::erase_if(columns, [&](int c) { return !IsNumeric(c); });
    beginResetModel();
    summedColumns_ = std::move(columns);
    Rebuild();
    endResetModel();
}

double DataGridModel::TotalSum(int column) const
{
    // Sums over every shown row, after filtering.
    return SumOver(column, 0, int(order_.size()));
}

// ---- building the rows ----

void DataGridModel::Rebuild()
{
    order_.clear();
    groups_.clear();
    topGroups_.clear();
    if (!table_)
        return;
    CollectShownSlots();
    SortShownSlots();
    // Groups are built only when grouping is set and some row is shown, so groups_ empty means a
    // flat list.
    if (!groupColumns_.empty() && !order_.empty())
        BuildGroups(-1, 0, 0, int(order_.size()));
}

void DataGridModel::CollectShownSlots()
{
    order_.reserve(std::size_t(table_->RowCount()));
    for (int slot = table_->NextLiveSlot(0); slot < table_->SlotCount();
         slot = table_->NextLiveSlot(slot + 1)) {
        // A slot is kept when every filter equals its cell text; with no filters every live slot
        // passes.
        const bool passes = std::all_of(filters_.begin(), filters_.end(), [&](const auto& f) {
            return CellText(slot, f.first) == f.second;
        });
        if (passes)
            order_.push_back(slot);
    }
}

void DataGridModel::SortShownSlots()
{
    // Group columns order first (ascending unless sorted otherwise), then the sort keys.
    std::vector<SortColumn> keys;
    for (int column : groupColumns_) {
        const auto sorted = std::find_if(sortColumns_.begin(), sortColumns_.end(),
                                         [&](const SortColumn& c) { return c.column == column; });
        keys.push_back({column, sorted == sortColumns_.end() ? Qt::AscendingOrder : sorted->order});
    }
    for (const SortColumn& key : sortColumns_)
        if (std::find(groupColumns_.begin(), groupColumns_.end(), key.column) ==
            groupColumns_.end())
            keys.push_back(key);
    if (keys.empty())
        return;
    for (const SortColumn& key : keys)
        KeysOf(key.column);
    // A stable sort keeps table slot order among rows equal on every key; sorting group columns
    // first makes equal group values adjacent, which BuildGroups relies on.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        for (const SortColumn& key : keys) {
            const int result = CompareRows(a, b, key.column);
            if (result != 0)
                return key.order == Qt::AscendingOrder ? result < 0 : result > 0;
        }
        return false;
    });
}

const DataGridModel::ColumnKeys& DataGridModel::KeysOf(int column) const
{
    // The cache lives until SetTable or Refresh clears it, even though the method is const.
    ColumnKeys& keys = keys_[std::size_t(column)];
    if (keys.built)
        return keys;
    // The arrays are indexed by slot and sized to every slot, so dead slots just keep the default
    // value.
    const std::size_t slots = std::size_t(table_->SlotCount());
    const FieldType type = table_->Fields()[column].type;
    // Dates, date-times and booleans sort as numbers too; dates keep their TDateTime double.
    const bool numeric = type == FieldType::Integer || type == FieldType::Float ||
                         type == FieldType::Date || type == FieldType::DateTime ||
                         type == FieldType::Boolean;
    if (numeric) {
        // Nulls order before every value.
        keys.numbers.assign(slots, -std::numeric_limits<double>::infinity());
        for (int slot = table_->NextLiveSlot(0); slot < int(slots);
             slot = table_->NextLiveSlot(slot + 1)) {
            if (table_->IsNull(slot, column))
                continue;
            keys.numbers[std::size_t(slot)] =
                type == FieldType::Integer   ? double(table_->AsInteger(slot, column))
                : type == FieldType::Boolean ? double(table_->AsBoolean(slot, column))
                : type == FieldType::Float   ? table_->AsFloat(slot, column)
                                             : table_->AsDateTime(slot, column);
        }
    } else {
        keys.texts.assign(slots, QString());
        for (int slot = table_->NextLiveSlot(0); slot < int(slots);
             slot = table_->NextLiveSlot(slot + 1))
            keys.texts[std::size_t(slot)] = table_->AsText(slot, column).toCaseFolded();
    }
    keys.built = true;
    return keys;
}

int DataGridModel::CompareRows(int slotA, int slotB, int column) const
{
    const ColumnKeys& keys = keys_[std::size_t(column)];
    // A filled number array marks a numeric column; otherwise the folded texts are compared.
    if (!keys.numbers.empty()) {
        const double a = keys.numbers[std::size_t(slotA)];
        const double b = keys.numbers[std::size_t(slotB)];
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    return keys.texts[std::size_t(slotA)].compare(keys.texts[std::size_t(slotB)]);
}

void DataGridModel::BuildGroups(int parent, int level, int begin, int end)
{
    // Splits positions begin to end of order_ into runs of equal value in this level's group
    // column; each run becomes a group, and each group is split again by the next group column.
    // E.g. values A, A, B at level 0 give groups covering positions 0 to 2 and 2 to 3.
    const int column = groupColumns_[std::size_t(level)];
    KeysOf(column);
    // groups_ grows during the loop: look the sibling list up afresh each time.
    const auto siblings = [&]() -> std::vector<int>& {
        return parent < 0 ? topGroups_ : groups_[std::size_t(parent)].children;
    };
    int runBegin = begin;
    while (runBegin < end) {
        int runEnd = runBegin + 1;
        while (runEnd < end &&
               CompareRows(order_[std::size_t(runBegin)], order_[std::size_t(runEnd)], column) == 0)
            ++runEnd;
        Group group;
        group.parent = parent;
        group.level = level;
        // The group's row among its siblings, which parent uses for its own row.
        group.rowInParent = int(siblings().size());
        group.begin = runBegin;
        group.end = runEnd;
        // The shown value is the text of the run's first row; rows of a run share the same key.
        group.value = CellText(order_[std::size_t(runBegin)], column);
        for (int summed : summedColumns_)
            group.sums.push_back(SumOver(summed, runBegin, runEnd));
        // Groups are numbered in the order they are made, a parent before its children.
        const int id = int(groups_.size());
        groups_.push_back(std::move(group));
        siblings().push_back(id);
        if (level + 1 < int(groupColumns_.size()))
            BuildGroups(id, level + 1, runBegin, runEnd);
        runBegin = runEnd;
    }
}

double DataGridModel::SumOver(int column, int begin, int end) const
{
    // A non-numeric column sums to 0.
    if (!IsNumeric(column))
        return 0;
    const bool integer = table_->Fields()[column].type == FieldType::Integer;
    double sum = 0;
    // The range is positions in order_, not slots, so a group sums just its own rows.
    for (int i = begin; i < end; ++i) {
        const int slot = order_[std::size_t(i)];
        sum += integer ? double(table_->AsInteger(slot, column)) : table_->AsFloat(slot, column);
    }
    return sum;
}

QString DataGridModel::GroupText(const Group& group) const
{
    // E.g. "Status : Open    Amount = 250" with one summed column; sums follow summedColumns_
    // order.
    QString text =
        Caption(groupColumns_[std::size_t(group.level)]) + QStringLiteral(" : ") + group.value;
    for (std::size_t i = 0; i < summedColumns_.size(); ++i)
        text += QStringLiteral("    %1 = %2")
                    .arg(Caption(summedColumns_[i]), NumberText(group.sums[i]));
    return text;
}

const std::vector<int>& DataGridModel::ChildGroupsOf(int group) const
{
    // Group -1 means the top level.
    return group < 0 ? topGroups_ : groups_[std::size_t(group)].children;
}

bool DataGridModel::IsDeepestGroup(int group) const
{
    // A deepest group's children are data rows rather than groups.
    return groups_[std::size_t(group)].level + 1 == int(groupColumns_.size());
}

// ---- rows ----

bool DataGridModel::IsGroupRow(const QModelIndex& index) const
{
    return index.isValid() && IsGroupId(index.internalId());
}

int DataGridModel::SlotAt(const QModelIndex& index) const
{
    // Group rows and invalid indexes have no slot.
    if (!index.isValid() || IsGroupId(index.internalId()))
        return -1;
    const int parent = ParentOfLeafId(index.internalId());
    // A data row's position in order_ is its group's first position plus its row, e.g. row 2 under
    // a group starting at 10 reads order_[12].
    const int offset = parent < 0 ? 0 : groups_[std::size_t(parent)].begin;
    return order_[std::size_t(offset + index.row())];
}

QModelIndex DataGridModel::IndexOfKey(int keyColumn, qint32 key) const
{
    if (!table_ || keyColumn < 0 || keyColumn >= columnCount())
        return {};
    // A linear search of the shown rows; the first row in display order whose key equals the value
    // wins, null keys skipped.
    const auto found = std::find_if(order_.begin(), order_.end(), [&](int slot) {
        return !table_->IsNull(slot, keyColumn) && table_->AsInteger(slot, keyColumn) == key;
    });
    return found == order_.end() ? QModelIndex() : IndexAtPosition(int(found - order_.begin()));
}

QModelIndex DataGridModel::IndexOfSlot(int slot) const
{
    // Slot -1 is never in order_, so it gives an invalid index.
    const auto found = std::find(order_.begin(), order_.end(), slot);
    return found == order_.end() ? QModelIndex() : IndexAtPosition(int(found - order_.begin()));
}

// The position must lie inside order_. From the top level, each step picks the first child group
// whose run ends after the position; runs are adjacent and ascending, so that child holds it. E.g.
// top groups ending at 3 and 7 send position 5 to the second, where it becomes row 2 if that group
// is deepest and starts at 3.
QModelIndex DataGridModel::IndexAtPosition(int position) const
{
    if (groups_.empty())
        return createIndex(position, 0, LeafId(-1));
    int group = -1;
    do {
        const std::vector<int>& children = ChildGroupsOf(group);
        group = *std::find_if(children.begin(), children.end(),
                              [&](int g) { return position < groups_[std::size_t(g)].end; });
    } while (!IsDeepestGroup(group));
    return createIndex(position - groups_[std::size_t(group)].begin, 0, LeafId(group));
}

QString DataGridModel::CellText(int slot, int column) const
{
    // Null cells read as empty text, which is the value the (Blanks) filter entry matches.
    if (!table_ || table_->IsNull(slot, column))
        return {};
    switch (table_->Fields()[column].type) {
    case FieldType::Integer:
        return QString::number(table_->AsInteger(slot, column));
    case FieldType::Float:
        return NumberText(table_->AsFloat(slot, column));
    case FieldType::Date:
        return DateTimeText(table_->AsDateTime(slot, column), true, false);
    case FieldType::DateTime: {
        // A date-time field whose subtype is Time shows only the time.
        const bool timeOnly = table_->Fields()[column].subtype == QLatin1String("Time");
        return DateTimeText(table_->AsDateTime(slot, column), !timeOnly, true);
    }
    case FieldType::Boolean:
        return table_->AsBoolean(slot, column) ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Text:
        break;
    }
    return table_->AsText(slot, column);
}

// ---- QAbstractItemModel ----

QModelIndex DataGridModel::index(int row, int column, const QModelIndex& parent) const
{
    // Row bounds come from rowCount of the parent, so indexes outside the current tree are never
    // made.
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column,
                           groups_.empty() ? LeafId(-1) : GroupId(topGroups_[std::size_t(row)]));
    const int group = GroupOfId(parent.internalId());
    // Under a deepest group the rows are its data rows, whose id remembers the group.
    if (IsDeepestGroup(group))
        return createIndex(row, column, LeafId(group));
    return createIndex(row, column,
                       GroupId(groups_[std::size_t(group)].children[std::size_t(row)]));
}

QModelIndex DataGridModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const int parentGroup = IsGroupId(child.internalId())
                                ? groups_[std::size_t(GroupOfId(child.internalId()))].parent
                                : ParentOfLeafId(child.internalId());
    if (parentGroup < 0)
        return {};
    // Parents are always made in column 0, the only column whose group rows have children.
    return createIndex(groups_[std::size_t(parentGroup)].rowInParent, 0, GroupId(parentGroup));
}

int DataGridModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return groups_.empty() ? int(order_.size()) : int(topGroups_.size());
    // Data rows, and group rows outside column 0, have no children.
    if (parent.column() != 0 || !IsGroupId(parent.internalId()))
        return 0;
    const int group = GroupOfId(parent.internalId());
    const Group& g = groups_[std::size_t(group)];
    return IsDeepestGroup(group) ? g.end - g.begin : int(g.children.size());
}

int DataGridModel::columnCount(const QModelIndex&) const
{
    // Captions are filled from the table's fields, so without a table there are no columns.
    return int(captions_.size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (IsGroupId(index.internalId())) {
        // A group row shows its text in column 0 only; the other columns stay empty.
        if (role == Qt::DisplayRole && index.column() == 0)
            return GroupText(groups_[std::size_t(GroupOfId(index.internalId()))]);
        return {};
    }
    if (role == Qt::DisplayRole)
        return CellText(SlotAt(index), index.column());
    // Numeric cells are right-aligned.
    if (role == Qt::TextAlignmentRole && IsNumeric(index.column()))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Caption(section);
    return {};
}

} // namespace vardomel
