#include "platform/ui/gridexport.h"

#include "platform/core/atomicfile.h"
#include "platform/dataset/tablecopy.h"
#include "platform/ui/datagrid.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <vector>

namespace vardomel {

namespace {

constexpr int kMaxExcelStringLength = 32767;

std::vector<int> ShownColumns(const DataGrid& grid)
{
    std::vector<int> columns;
    for (int column : grid.ColumnsInViewOrder())
        if (grid.ColumnVisible(column))
            columns.push_back(column);
    return columns;
}

// Captions first, then the cell texts of each row shown.
template <typename Line> void ForEachLine(const DataGrid& grid, Line line)
{
    const DataGridModel& model = grid.Model();
    const std::vector<int> columns = ShownColumns(grid);
    QStringList cells;
    for (int column : columns)
        cells << model.Caption(column);
    line(cells, true);
    for (int slot : model.ShownSlots()) {
        cells.clear();
        for (int column : columns)
            cells << model.CellText(slot, column);
        line(cells, false);
    }
}

} // namespace

QByteArray GridAsHtml(const DataGrid& grid, const QString& title)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\">"
                                  "<title>%1</title></head>\n<body>\n<table border=\"1\">\n")
                       .arg(title.toHtmlEscaped());
    ForEachLine(grid, [&](const QStringList& cells, bool header) {
        const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
        html += QStringLiteral("<tr>");
        for (const QString& cell : cells)
            html += QStringLiteral("<%1>%2</%1>").arg(tag, cell.toHtmlEscaped());
        html += QStringLiteral("</tr>\n");
    });
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html.toUtf8();
}

bool ExportGridToHtml(const DataGrid& grid, const QString& path, QString* error)
{
    return WriteFileAtomically(path, GridAsHtml(grid, QFileInfo(path).completeBaseName()), error);
}

QByteArray GridAsText(const DataGrid& grid)
{
    QString text;
    ForEachLine(grid, [&](const QStringList& cells, bool) {
        QStringList quoted;
        for (const QString& cell : cells)
            quoted << QLatin1Char('|') + cell + QLatin1Char('|');
        text += quoted.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    });
    return text.toUtf8();
}

bool ExportGridToText(const DataGrid& grid, const QString& path, QString* error)
{
    return WriteFileAtomically(path, GridAsText(grid), error);
}

QByteArray GridAsXml(const DataGrid& grid)
{
    const DataGridModel& model = grid.Model();
    const Table* source = model.GetTable();
    const std::vector<int> columns = ShownColumns(grid);
    QVector<FieldDef> fields;
    for (int column : columns) {
        FieldDef field = source ? source->Fields()[column] : FieldDef{};
        field.name = model.Caption(column);
        field.kept = {};
        fields << field;
    }
    Table packet(fields);
    for (int slot : model.ShownSlots()) {
        const int row = packet.AppendRow();
        for (int i = 0; i < int(columns.size()); ++i)
            CopyCell(*source, slot, columns[std::size_t(i)], packet, row, i);
    }
    return PacketWithFieldNames(packet);
}

bool ExportGridToXml(const DataGrid& grid, const QString& path, QString* error)
{
    return WriteFileAtomically(path, GridAsXml(grid), error);
}

bool GridAsExcel(const DataGrid& grid, QByteArray* workbookBytes, QString* error)
{
    const DataGridModel& model = grid.Model();
    const Table* table = model.GetTable();
    const std::vector<int> columns = ShownColumns(grid);
    // The library writes only to a file: a private one, read back whole once it is closed.
    const QTemporaryDir scratch;
    const QString scratchFile = scratch.filePath(QStringLiteral("report.xlsx"));
    lxw_workbook* workbook =
        scratch.isValid() ? workbook_new(QFile::encodeName(scratchFile).constData()) : nullptr;
    if (!workbook) {
        if (error)
            *error = QStringLiteral("Cannot create a workbook in \"%1\".").arg(scratch.path());
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format* dateTimeFormat = workbook_add_format(workbook);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");

    const auto writeString = [&](lxw_row_t row, lxw_col_t col, const QString& text,
                                 lxw_format* format) {
        worksheet_write_string(sheet, row, col,
                               text.left(kMaxExcelStringLength).toUtf8().constData(), format);
    };
    for (std::size_t i = 0; i < columns.size(); ++i)
        writeString(0, lxw_col_t(i), model.Caption(columns[i]), bold);
    lxw_row_t row = 1;
    for (int slot : model.ShownSlots()) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int column = columns[i];
            if (table->IsNull(slot, column))
                continue;
            const lxw_col_t col = lxw_col_t(i);
            switch (table->Fields()[column].type) {
            case FieldType::Integer:
                worksheet_write_number(sheet, row, col, table->AsInteger(slot, column), nullptr);
                break;
            case FieldType::Float:
                worksheet_write_number(sheet, row, col, table->AsFloat(slot, column), nullptr);
                break;
            // The archive's date numbers count days from 1899-12-30, as workbooks do.
            case FieldType::Date:
                worksheet_write_number(sheet, row, col, table->AsDateTime(slot, column),
                                       dateFormat);
                break;
            case FieldType::DateTime:
                worksheet_write_number(sheet, row, col, table->AsDateTime(slot, column),
                                       dateTimeFormat);
                break;
            case FieldType::Boolean:
                worksheet_write_boolean(sheet, row, col, table->AsBoolean(slot, column), nullptr);
                break;
            case FieldType::Text:
                writeString(row, col, table->AsText(slot, column), nullptr);
                break;
            }
        }
        ++row;
    }
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2.")
                         .arg(scratchFile, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    QFile written(scratchFile);
    if (!written.open(QIODevice::ReadOnly)) {
        if (error)
            *error =
                FileErrorText(QStringLiteral("Cannot read"), scratchFile, written.errorString());
        return false;
    }
    *workbookBytes = written.readAll();
    return true;
}

bool ExportGridToExcel(const DataGrid& grid, const QString& path, QString* error)
{
    QByteArray workbook;
    return GridAsExcel(grid, &workbook, error) && WriteFileAtomically(path, workbook, error);
}

} // namespace vardomel
