#pragma once

#include "platform/dataset/table.h"

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace vardomel {

// The rows of a Table as a sortable, groupable, filterable tree for a QTreeView: the data
// side of the banded grid of the search and payments windows.
//
// Cells are read from the table when the view asks for them. Sorting compares keys computed
// once per column (numbers, or case-folded texts) and orders a list of row slots, so the
// table itself is never reordered. With grouping, the top level holds one group row per
// distinct value of the first grouped column ("Caption : value"), each holding the groups of
// the next grouped column, and the deepest groups hold the data rows. Filters keep the rows
// whose cell text equals the chosen value of a column.
class DataGridModel : public QAbstractItemModel
{
public:
    struct SortColumn
    {
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        friend bool operator==(const SortColumn&, const SortColumn&) = default;
    };

    explicit DataGridModel(QObject* parent = nullptr);
    ~DataGridModel() override;

    // Shows the table's rows and makes one column per field, captioned with the field name.
    // Sorting, grouping, filters and sums are dropped. The table must outlive the model or
    // be replaced before it goes; null shows nothing.
    void SetTable(const Table* table);
    const Table* GetTable() const { return table_; }
    // Reads the rows again after the table changed, keeping sorting, grouping and filters.
    void Refresh();

    // ---- columns (logical column = field index) ----
    QString Caption(int column) const;
    void SetCaption(int column, const QString& caption);
    int FieldColumn(const QString& fieldName) const; // -1 when unknown
    bool IsNumeric(int column) const;

    // ---- sorting ----
    // The primary key first. Group columns always order their groups first.
    void SetSortColumns(std::vector<SortColumn> columns);
    const std::vector<SortColumn>& SortColumns() const { return sortColumns_; }
    // Replaces the sort by this one column (QAbstractItemModel's own sort call).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Adds the column as the next key, or flips it when it is a key already.
    void AddOrFlipSortColumn(int column);

    // ---- grouping ----
    void SetGroupColumns(std::vector<int> columns);
    const std::vector<int>& GroupColumns() const { return groupColumns_; }
    void AddGroupColumn(int column, int position = -1); // at the end when position < 0
    void RemoveGroupColumn(int column);

    // ---- filters ----
    void SetColumnFilter(int column, const QString& value);
    void ClearColumnFilter(int column);
    std::optional<QString> ColumnFilter(int column) const;
    // The distinct cell texts of the column over all rows, sorted.
    QStringList DistinctValues(int column) const;

    // ---- sums ----
    void SetSummedColumns(std::vector<int> columns);
    const std::vector<int>& SummedColumns() const { return summedColumns_; }
    double TotalSum(int column) const; // over the rows shown

    // ---- rows ----
    int ShownRowCount() const { return int(order_.size()); }
    // The table slots of the rows shown, in display order (groups in order, filtered out
    // rows left out).
    const std::vector<int>& ShownSlots() const { return order_; }
    bool IsGroupRow(const QModelIndex& index) const;
    int GroupRowCount() const { return int(groups_.size()); }
    int SlotAt(const QModelIndex& index) const; // -1 for group rows and invalid indexes
    // The data row whose integer column equals key; invalid when it is not shown.
    QModelIndex IndexOfKey(int keyColumn, qint32 key) const;
    // The index of the row of the table slot in column 0; invalid when the row is not shown.
    QModelIndex IndexOfSlot(int slot) const;
    // A cell as shown: numbers with "." and no grouping, dates "yyyy-MM-dd", date-times
    // "yyyy-MM-dd hh:mm:ss" (date-times of subtype "Time" "hh:mm:ss"), booleans "True"/"False";
    // nulls empty.
    QString CellText(int slot, int column) const;

    // ---- QAbstractItemModel ----
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Group
    {
        int parent = -1; // -1: top level
        int level = 0;
        int rowInParent = 0;
        int begin = 0; // range of order_
        int end = 0;
        QString value;
        std::vector<int> children; // sub-groups; empty at the deepest level
        std::vector<double> sums;  // one per summed column
    };
    struct ColumnKeys
    {
        bool built = false;
        std::vector<double> numbers; // by slot, for numeric columns
        std::vector<QString> texts;  // by slot, case-folded, for the others
    };

    void Rebuild();
    // The index of the shown row at this position of the order.
    QModelIndex IndexAtPosition(int position) const;
    void CollectShownSlots();
    void SortShownSlots();
    void BuildGroups(int parent, int level, int begin, int end);
    const ColumnKeys& KeysOf(int column) const;
    int CompareRows(int slotA, int slotB, int column) const;
    QString GroupText(const Group& group) const;
    double SumOver(int column, int begin, int end) const;
    const std::vector<int>& ChildGroupsOf(int group) const;
    bool IsDeepestGroup(int group) const;

    const Table* table_ = nullptr;
    QStringList captions_;
    std::vector<SortColumn> sortColumns_;
    std::vector<int> groupColumns_;
    std::vector<int> summedColumns_;
    std::map<int, QString> filters_;
    std::vector<int> order_;
    std::vector<Group> groups_;
    std::vector<int> topGroups_;
    mutable std::vector<ColumnKeys> keys_;
};

} // namespace vardomel
