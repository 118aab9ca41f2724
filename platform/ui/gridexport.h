#pragma once

#include <QByteArray>
#include <QString>

namespace vardomel {

class DataGrid;

// Reports of what a grid shows: its visible columns in their order, a header line of
// captions, then its rows in display order (sorted, grouped, filtered as shown). Each file
// is written whole or not at all; on failure *error names the file and the cause.

// An HTML table; every caption and cell escaped.
bool ExportGridToHtml(const DataGrid& grid, const QString& path, QString* error);
// One line per row, cells separated by a TAB, each written between "|" and "|".
bool ExportGridToText(const DataGrid& grid, const QString& path, QString* error);
// An XML data packet with one field per column (named by its caption) and one row per row.
bool ExportGridToXml(const DataGrid& grid, const QString& path, QString* error);
// An Excel workbook (.xlsx): numbers as numbers, dates as dates, texts as strings, never
// formulas.
bool ExportGridToExcel(const DataGrid& grid, const QString& path, QString* error);

// The bytes of each report, for a caller that writes them where it chooses.
QByteArray GridAsHtml(const DataGrid& grid, const QString& title);
QByteArray GridAsText(const DataGrid& grid);
QByteArray GridAsXml(const DataGrid& grid);
// False with *error when the workbook cannot be made.
bool GridAsExcel(const DataGrid& grid, QByteArray* workbook, QString* error);

} // namespace vardomel
