#pragma once

#include "platform/dataset/table.h"

#include <QStringList>
#include <QVector>

// The column definitions of the sixteen archive tables, as a new archive is written with
// them. The running programs take the columns from the table files, and check at start
// that every file holds the columns they read and write.
namespace TableSchema {

// The sixteen table names ("ARCHPARAMETERS" ... "TEMPLATES") in the order of the file list.
QStringList TableNames();
// The full column definitions of one table; empty for an unknown name.
QVector<vardomel::FieldDef> FieldDefs(const QString& tableName);
// The integer columns that hold ids or links to other rows, which the tables index.
QStringList IndexedColumns(const QString& tableName);

// Whether the table file at filePath, whose columns are `fields`, holds every column the
// programs read and write, each of a compatible type. The table is named by the file's base
// name. Other columns do not matter. When one is missing or of another type, returns false
// with *error naming the file and the column.
bool CheckColumns(const QString& filePath, const QVector<vardomel::FieldDef>& fields,
                  QString* error);

} // namespace TableSchema
