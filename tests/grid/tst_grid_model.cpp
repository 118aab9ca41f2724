/*
 * Tests DataGridModel over a five-row fixture: the flat view, sorting by one or more keys, nested
 * grouping with captions and sums, locating rows by key, column filters, and refreshing after the
 * table grows. A QAbstractItemModelTester watches the model the whole time and fails a test on any
 * inconsistent index or signal. ShownIds maps the model's shown slots back to IDs, so expected
 * orders are written as ID lists.
 */
#include "gridfixture.h"

#include "platform/ui/datagridmodel.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

using vardomel::DataGridModel;

namespace {

class GridModelTest : public ::testing::Test
{
protected:
    // The rows are chosen for edge cases. Alpha and alpha differ only in case, row 4 has a null
    // type, and pdf and txt each hold two rows whose sizes sum to 50 (30 + 20 and 10 + 40).
    GridModelTest()
        : table(MakeDocumentsTable({{1, "beta", "pdf", 30},
                                    {2, "Alpha", "txt", 10},
                                    {3, "gamma", "pdf", 20},
                                    {4, "delta", QString(), 5},
                                    {5, "alpha", "txt", 40}}))
    {
        model.SetTable(table.get());
    }

    std::vector<int> ShownIds() const
    {
        std::vector<int> ids;
        for (int slot : model.ShownSlots())
            ids.push_back(table->AsInteger(slot, ColId));
        return ids;
    }

    std::unique_ptr<vardomel::Table> table;
    DataGridModel model;
    // Members initialise in declaration order, so the tester attaches to a fully built model and
    // sees every change the tests make.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(GridModelTest, ShowsEveryRowInTableOrderWithFieldCaptionsAndCellTexts)
{
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.headerData(ColSize, Qt::Horizontal).toString(), "Size");
    EXPECT_EQ(ShownIds(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(model.data(model.index(0, ColName)).toString(), "beta");
    // Date cells are shown as year-month-day text.
    EXPECT_EQ(model.data(model.index(0, ColDue)).toString(), "2024-03-01");
    // A null cell is shown as an empty string.
    EXPECT_EQ(model.data(model.index(3, ColType)).toString(), "");
}

struct SortCase
{
    const char* what;
    std::vector<DataGridModel::SortColumn> keys;
    std::vector<int> ids;
};

TEST_F(GridModelTest, SortsByOneOrSeveralKeysWithoutRegardToCaseAndNullsFirst)
{
    // Worked orders. By name, case is ignored, so Alpha (2) and alpha (5) tie and keep table
    // order, followed by beta, delta, gamma. Type ascending puts row 4's null first, then pdf 30
    // (1) and 20 (3), then txt 40 (5) and 10 (2). Type descending puts txt, then pdf, then the
    // null last. Due descending reverses ID order, since Due grows with ID. No keys gives table
    // order.
    const std::vector<SortCase> cases = {
        {"name, ties in table order", {{ColName, Qt::AscendingOrder}}, {2, 5, 1, 4, 3}},
        {"size descending", {{ColSize, Qt::DescendingOrder}}, {5, 1, 3, 2, 4}},
        {"type then size descending",
         {{ColType, Qt::AscendingOrder}, {ColSize, Qt::DescendingOrder}},
         {4, 1, 3, 5, 2}},
        {"type descending then name",
         {{ColType, Qt::DescendingOrder}, {ColName, Qt::AscendingOrder}},
         {2, 5, 1, 3, 4}},
        {"date descending", {{ColDue, Qt::DescendingOrder}}, {5, 4, 3, 2, 1}},
        {"no keys", {}, {1, 2, 3, 4, 5}},
    };
    for (const SortCase& c : cases) {
        model.SetSortColumns(c.keys);
        EXPECT_EQ(ShownIds(), c.ids) << c.what;
        // Row 0 of the model is checked as well as ShownSlots, so the order must reach the
        // index-based view too.
        EXPECT_EQ(model.data(model.index(0, ColId)).toInt(), c.ids.front()) << c.what;
    }
}

TEST_F(GridModelTest, AddingASortKeyTwiceFlipsItsOrder)
{
    // sort replaces the keys with Type ascending, and AddOrFlipSortColumn appends Size ascending,
    // giving 4, then pdf 20 (3) and 30 (1), then txt 10 (2) and 40 (5). The second call flips Size
    // to descending in place instead of adding a third key.
    model.sort(ColType);
    model.AddOrFlipSortColumn(ColSize);
    EXPECT_EQ(ShownIds(), (std::vector<int>{4, 3, 1, 2, 5}));
    model.AddOrFlipSortColumn(ColSize);
    EXPECT_EQ(ShownIds(), (std::vector<int>{4, 1, 3, 5, 2}));
    ASSERT_EQ(model.SortColumns().size(), 2u);
}

TEST_F(GridModelTest, GroupRowsCarryCaptionValueAndSumsAndHoldTheirRows)
{
    model.SetSummedColumns({ColSize});
    model.SetCaption(ColType, "Kind");
    // One top-level group row is made for each distinct Type, the null group first, and the data
    // rows move below their group.
    model.SetGroupColumns({ColType});

    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex blank = model.index(0, 0);
    const QModelIndex pdf = model.index(1, 0);
    const QModelIndex txt = model.index(2, 0);
    EXPECT_TRUE(model.IsGroupRow(pdf));
    // A group's text is the caption, " : ", the value, then each summed column's name and its sum
    // over the group. The null group holds only row 4, so Size = 5.
    EXPECT_EQ(model.data(blank).toString(), "Kind :     Size = 5");
    EXPECT_EQ(model.data(pdf).toString(), "Kind : pdf    Size = 50");
    EXPECT_EQ(model.data(txt).toString(), "Kind : txt    Size = 50");
    // Group rows carry their text only in column 0; other columns give an invalid value.
    EXPECT_FALSE(model.data(model.index(1, ColSize)).isValid());

    ASSERT_EQ(model.rowCount(pdf), 2);
    const QModelIndex second = model.index(1, ColName, pdf);
    EXPECT_EQ(model.data(second).toString(), "gamma");
    EXPECT_EQ(model.parent(second), pdf);
    // A group row stands for no table slot and reports -1.
    EXPECT_EQ(model.SlotAt(pdf), -1);
    EXPECT_EQ(table->AsInteger(model.SlotAt(second), ColId), 3);
    // TotalSum covers all shown rows, not one group: 30 + 10 + 20 + 5 + 40 = 105.
    EXPECT_EQ(model.TotalSum(ColSize), 105);
}

TEST_F(GridModelTest, GroupsNestByEachGroupedColumnAndSortWithinGroups)
{
    // The sort set before grouping still applies inside each group.
    model.sort(ColSize, Qt::DescendingOrder);
    model.SetGroupColumns({ColType, ColName});
    const QModelIndex txt = model.index(2, 0);
    // Name groups fold case, so the txt group holds one Name group for Alpha and alpha, labelled
    // "alpha", with its rows in descending size, 40 then 10.
    ASSERT_EQ(model.rowCount(txt), 1) << "Alpha and alpha make one group";
    const QModelIndex alpha = model.index(0, 0, txt);
    EXPECT_EQ(model.data(alpha).toString(), "Name : alpha");
    ASSERT_EQ(model.rowCount(alpha), 2);
    EXPECT_EQ(model.data(model.index(0, ColSize, alpha)).toString(), "40");
    EXPECT_EQ(model.data(model.index(1, ColSize, alpha)).toString(), "10");

    // Removing Type leaves the Name grouping alone at the top, where the alpha group comes first.
    model.RemoveGroupColumn(ColType);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Name : alpha");
    model.SetGroupColumns({});
    EXPECT_EQ(model.rowCount(), 5);
}

TEST_F(GridModelTest, LocatesARowByKeyInsideItsGroup)
{
    model.SetGroupColumns({ColType});
    // IndexOfKey searches inside groups and returns the data row's index, whose parent is its
    // group row.
    const QModelIndex found = model.IndexOfKey(ColId, 3);
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(table->AsInteger(model.SlotAt(found), ColId), 3);
    EXPECT_EQ(model.data(model.parent(found)).toString(), "Type : pdf");
    EXPECT_FALSE(model.IndexOfKey(ColId, 99).isValid());

    model.SetGroupColumns({});
    // Without groups the returned row is the shown position: ID 4 is fourth in table order, row 3.
    EXPECT_EQ(model.IndexOfKey(ColId, 4).row(), 3);
}

TEST_F(GridModelTest, FiltersKeepRowsWithTheChosenCellText)
{
    // Distinct cell texts come sorted, with the null type as an empty string first.
    EXPECT_EQ(model.DistinctValues(ColType), (QStringList{"", "pdf", "txt"}));
    model.SetSummedColumns({ColSize});
    model.SetColumnFilter(ColType, "txt");
    EXPECT_EQ(ShownIds(), (std::vector<int>{2, 5}));
    // Sums follow the filter: only the txt rows count, 10 + 40.
    EXPECT_EQ(model.TotalSum(ColSize), 50);
    // A row removed by the filter cannot be located.
    EXPECT_FALSE(model.IndexOfKey(ColId, 1).isValid());

    // Filters on two columns combine, both matching cell text: of the txt rows only the one of
    // size 40 remains.
    model.SetColumnFilter(ColSize, "40");
    EXPECT_EQ(ShownIds(), (std::vector<int>{5}));
    model.ClearColumnFilter(ColType);
    model.ClearColumnFilter(ColSize);
    EXPECT_EQ(model.ShownRowCount(), 5);
}

TEST_F(GridModelTest, RefreshSeesRowsAddedToTheTableAndKeepsTheSort)
{
    model.sort(ColName);
    const int slot = table->AppendRow();
    table->SetInteger(slot, ColId, 6);
    table->SetText(slot, ColName, "Aardvark");
    // Refresh rereads the table and applies the name sort again, so the new Aardvark row comes
    // first and the row count grows to 6.
    model.Refresh();
    EXPECT_EQ(ShownIds().front(), 6);
    EXPECT_EQ(model.rowCount(), 6);
}

} // namespace
