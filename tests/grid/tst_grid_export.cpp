/*
 * Checks the four grid exporters (tab-separated text, HTML, an XML data packet and an Excel
 * workbook) against one fixture grid whose columns are moved, partly hidden and sorted, so every
 * export must follow the view and not the table. The cells hold markup, quotes, an ampersand and a
 * formula-like text, so each format has to escape them or store them as plain values. The workbook
 * is read back by a python3 process with openpyxl. A failing export must name its target in the
 * error and leave no file.
 */
#include "gridfixture.h"

#include "platform/dataset/tablecopy.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vardomel;

namespace {

// An unreadable file gives an empty string, so a missing export shows up as a content mismatch
// instead of stopping the test.
QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The grid shows Size, Name and Type (Due hidden, ID moved last), sorted by size.
class GridExportTest : public ::testing::Test
{
protected:
    // Row 1 carries markup, an ampersand and quotes. Row 2 has a formula-like name and a null
    // type, which every export shows as an empty cell.
    GridExportTest()
        : table(MakeDocumentsTable(
              {{1, "<b>Tom & \"Jerry\"</b>", "pdf", 30}, {2, "=SUM(A1:A9)", QString(), 10}}))
    {
        grid.SetTable(table.get());
        grid.SetColumnVisible(ColDue, false);
        // Visual indexes are looked up again before each move, because the first move shifts the
        // others. ID goes from the first to the last of five positions, giving Name, Type, Size,
        // Due, ID; then Size goes to the front, giving Size, Name, Type, Due, ID with Due and ID
        // hidden.
        grid.Header().moveSection(grid.Header().visualIndex(ColId), 4);
        grid.Header().moveSection(grid.Header().visualIndex(ColSize), 0);
        grid.SetColumnVisible(ColId, false);
        // Ascending by Size puts row 2 (size 10) before row 1 (size 30), the order every export
        // below expects.
        grid.Model().sort(ColSize);
    }
    QString Path(const char* name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    // Declared before grid, so the grid, which holds only table.get(), is destroyed first.
    std::unique_ptr<Table> table;
    DataGrid grid;
};

TEST_F(GridExportTest, TextReportPutsEachCellBetweenBarsSeparatedByTabs)
{
    QString error;
    ASSERT_TRUE(ExportGridToText(grid, Path("r.txt"), &error)) << error.toStdString();
    // Each cell, header included, sits between bars, cells are joined by tabs and lines end in
    // CRLF. The null type gives an empty pair of bars, and the formula-like text and markup are
    // written as they are.
    EXPECT_EQ(ReadAll(Path("r.txt")), "|Size|\t|Name|\t|Type|\r\n"
                                      "|10|\t|=SUM(A1:A9)|\t||\r\n"
                                      "|30|\t|<b>Tom & \"Jerry\"</b>|\t|pdf|\r\n");
}

TEST_F(GridExportTest, HtmlReportEscapesEveryCell)
{
    QString error;
    ASSERT_TRUE(ExportGridToHtml(grid, Path("r.htm"), &error)) << error.toStdString();
    const QString html = ReadAll(Path("r.htm"));
    EXPECT_TRUE(html.contains("<tr><th>Size</th><th>Name</th><th>Type</th></tr>"));
    EXPECT_TRUE(html.contains("<td>&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;</td>"));
    EXPECT_FALSE(html.contains("<b>"));
}

TEST_F(GridExportTest, XmlReportIsADataPacketOfTheShownColumnsAndRows)
{
    // The caption holds spaces and a dollar sign, so the attribute name must encode each of them
    // as _x, four hex digits and _, while fieldname keeps the caption as shown.
    grid.Model().SetCaption(ColType, "Kind of $");
    QString error;
    ASSERT_TRUE(ExportGridToXml(grid, Path("r.xml"), &error)) << error.toStdString();
    const QString packet = ReadAll(Path("r.xml"));
    EXPECT_TRUE(packet.contains("<FIELD attrname=\"Kind_x0020_of_x0020__x0024_\""));
    EXPECT_TRUE(packet.contains("fieldname=\"Kind of $\""));
    // Loading the packet back with field names must restore the caption, the integer type of Size,
    // the null Type of the first row and the shown sort order.
    const auto loaded = LoadTableWithFieldNames(Path("r.xml"), &error);
    ASSERT_TRUE(loaded) << error.toStdString();
    const Table& back = *loaded;
    ASSERT_EQ(back.Fields().size(), 3);
    EXPECT_EQ(back.Fields()[2].name, "Kind of $");
    EXPECT_EQ(back.Fields()[0].type, FieldType::Integer);
    ASSERT_EQ(back.RowCount(), 2);
    EXPECT_EQ(back.AsInteger(0, 0), 10);
    EXPECT_TRUE(back.IsNull(0, 2));
    EXPECT_EQ(back.AsText(1, 1), "<b>Tom & \"Jerry\"</b>");
}

TEST_F(GridExportTest, ExcelReportIsAWorkbookOfNumbersAndStringsNeverFormulas)
{
    // Due was hidden at the visual position after Type, so showing it again adds a date column
    // after Type while ID stays hidden.
    grid.SetColumnVisible(ColDue, true);
    QString error;
    ASSERT_TRUE(ExportGridToExcel(grid, Path("r.xlsx"), &error)) << error.toStdString();
    // Only /usr/bin is searched. Without python3 the assertion below fails, and without openpyxl
    // the exit code check fails.
    const QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    ASSERT_FALSE(python.isEmpty()) << "python3 with openpyxl reads the workbook back";
    QProcess reader;
    reader.start(python, {"-c",
                          "import sys, openpyxl\n"
                          "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                          "for row in ws.iter_rows(values_only=True): print(repr(row))\n",
                          Path("r.xlsx")});
    // The reader gets up to 30 seconds. Printing each row's repr keeps Python types visible, so
    // numbers, None for the null cell and datetimes can be told apart from strings.
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // The formula-like name must come back as a string and not as a formula, and the Due of ID 2
    // must be one day after that of ID 1.
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()),
              "('Size', 'Name', 'Type', 'Due')\n"
              "(10, '=SUM(A1:A9)', None, datetime.datetime(2024, 3, 2, 0, 0))\n"
              "(30, '<b>Tom & \"Jerry\"</b>', 'pdf', datetime.datetime(2024, 3, 1, 0, 0))\n");
}

TEST_F(GridExportTest, AFailedExportNamesTheFileAndLeavesNoFile)
{
    // The subfolder "missing" is never created, so both exports must fail to open their targets,
    // and no partial workbook may remain.
    const QString target = Path("missing/r.xlsx");
    QString error;
    EXPECT_FALSE(ExportGridToExcel(grid, target, &error));
    EXPECT_TRUE(error.contains(target));
    EXPECT_FALSE(ExportGridToText(grid, Path("missing/r.txt"), &error));
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
