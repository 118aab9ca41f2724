/*
 * Checks that a grid's layout survives being saved to an INI file and loaded into a second grid
 * over the same table: column visibility, order, width, sort keys, grouping and auto width. It
 * also checks that saving writes only its own sections and that a missing layout, or one naming
 * unknown fields, leaves the grid as it is. Two standalone tests cover LocateKey with grouping and
 * which groups start expanded.
 */
#include "gridfixture.h"

#include "platform/ini/inifile.h"
#include "platform/ui/datagrid.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using vardomel::DataGrid;
using vardomel::IniFile;

namespace {

class GridLayoutTest : public ::testing::Test
{
protected:
    // The file gets an unrelated NLS value and a GridSettings entry before any save, so the
    // section test can show that saving keeps what was already there.
    GridLayoutTest()
        : table(MakeDocumentsTable({{1, "beta", "pdf", 30}, {2, "Alpha", "txt", 10}})),
          file(folder.filePath("LumiClient.ini"))
    {
        file.WriteString("NLS", "NlsID", "2");
        file.WriteString("GridSettings", "Mine", "");
        // Both grids share one table, so column numbers and row slots mean the same in each.
        saved.SetTable(table.get());
        loaded.SetTable(table.get());
    }

    QTemporaryDir folder;
    std::unique_ptr<vardomel::Table> table;
    IniFile file;
    DataGrid saved;
    DataGrid loaded;
};

TEST_F(GridLayoutTest, ALayoutSavedAndLoadedGivesTheSameColumnsSortingAndGrouping)
{
    saved.SetColumnVisible(ColDue, false);
    saved.Header().moveSection(saved.Header().visualIndex(ColSize), 0);
    saved.Header().resizeSection(ColName, 177);
    saved.Model().SetSortColumns({{ColName, Qt::DescendingOrder}, {ColId, Qt::AscendingOrder}});
    saved.Model().SetGroupColumns({ColType});
    ASSERT_TRUE(saved.SaveLayout(file, "Mine"));

    // The layout is loaded into the second grid, so none of the comparisons can pass on state the
    // saving grid already had.
    loaded.LoadLayout(file, "Mine");
    EXPECT_FALSE(loaded.ColumnVisible(ColDue));
    EXPECT_EQ(loaded.ColumnsInViewOrder(), saved.ColumnsInViewOrder());
    EXPECT_EQ(loaded.Header().sectionSize(ColName), 177);
    EXPECT_EQ(loaded.Model().SortColumns(), saved.Model().SortColumns());
    EXPECT_EQ(loaded.Model().GroupColumns(), std::vector<int>{ColType});
    // Auto width was never turned on before the first save, so the loaded grid must report it off;
    // the second save and load show that the on state is stored as well.
    EXPECT_FALSE(loaded.AutoWidth());

    saved.SetAutoWidth(true);
    ASSERT_TRUE(saved.SaveLayout(file, "Mine"));
    loaded.LoadLayout(file, "Mine");
    EXPECT_TRUE(loaded.AutoWidth());
}

TEST_F(GridLayoutTest, SavingWritesOnlyTheLayoutsOwnSections)
{
    // NLS must keep its value. The allowed sections are NLS, GridSettings, the layout's own
    // section and those below it, one per field, as Mine\Name shows.
    ASSERT_TRUE(saved.SaveLayout(file, "Mine"));
    EXPECT_EQ(file.ReadString("NLS", "NlsID"), "2");
    EXPECT_TRUE(file.ValueExists("GridSettings", "Mine"));
    const QStringList sections = file.ReadSections();
    for (const QString& section : sections)
        EXPECT_TRUE(section == "NLS" || section == "GridSettings" || section == "Mine" ||
                    section.startsWith("Mine\\"))
            << section.toStdString();
    EXPECT_TRUE(file.SectionExists("Mine\\Name"));
}

TEST_F(GridLayoutTest, LoadingAMissingOrForeignLayoutKeepsTheGridAsItIs)
{
    // A single sort key set before loading a layout that has no sections must still be the only
    // key afterwards.
    loaded.Model().sort(ColName);
    loaded.LoadLayout(file, "Nothing");
    EXPECT_EQ(loaded.Model().SortColumns().size(), 1u);

    // A layout of another result set: unknown fields are ignored.
    file.WriteString("Other", "Grouping", "NoSuchField,Type");
    // Hides a field the table lacks; the loop below then checks that no real column was hidden in
    // its place.
    file.WriteString("Other\\NoSuchField", "Visible", "0");
    loaded.LoadLayout(file, "Other");
    // Of the grouping list only Type exists in this table, so it alone is applied.
    EXPECT_EQ(loaded.Model().GroupColumns(), std::vector<int>{ColType});
    for (int column = 0; column < loaded.Model().columnCount(); ++column)
        EXPECT_TRUE(loaded.ColumnVisible(column));
}

// Grouping by Type puts each of the two rows in its own group, so the located row sits below a
// group row. A failed search must leave the current row on ID 8.
TEST(GridLocate, LocateMakesTheKeyedRowCurrent)
{
    auto table = MakeDocumentsTable({{7, "a", "x", 1}, {8, "b", "y", 2}});
    DataGrid grid;
    grid.SetTable(table.get());
    grid.Model().SetGroupColumns({ColType});
    ASSERT_TRUE(grid.LocateKey(ColId, 8));
    EXPECT_EQ(table->AsInteger(grid.CurrentSlot(), ColId), 8);
    EXPECT_FALSE(grid.LocateKey(ColId, 9));
    EXPECT_EQ(table->AsInteger(grid.CurrentSlot(), ColId), 8);
}

} // namespace

namespace {

// 600 rows with alternating types make two Type groups but 600 one-row Name groups, so the test
// covers both a small and a large number of groups.
TEST(GridGroups, FewGroupsOpenAtOnceAndManyStartClosed)
{
    std::vector<std::tuple<int, QString, QString, int>> rows;
    for (int i = 1; i <= 600; ++i)
        rows.emplace_back(i, QStringLiteral("n%1").arg(i), i % 2 ? "odd" : "even", i);
    auto table = MakeDocumentsTable(rows);
    DataGrid grid;
    grid.SetTable(table.get());
    grid.Model().SetGroupColumns({ColType});
    // Group rows follow their values in ascending order, so the even group is the first top-level
    // row.
    const QModelIndex even = grid.Model().index(0, 0);
    EXPECT_TRUE(grid.View().isExpanded(even));
    grid.Model().SetGroupColumns({ColName});
    EXPECT_EQ(grid.Model().rowCount(), 600);
    EXPECT_FALSE(grid.View().isExpanded(grid.Model().index(0, 0)));
    // Locating a row inside a closed group must succeed and expand that group, so the parent of
    // the current index ends up expanded.
    ASSERT_TRUE(grid.LocateKey(ColId, 5)) << "a row in a closed group is still found";
    EXPECT_TRUE(grid.View().isExpanded(grid.Model().parent(grid.View().currentIndex())));
}

} // namespace
