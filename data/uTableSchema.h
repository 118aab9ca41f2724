#pragma once

#include "platform/dataset/table.h"

#include <QStringList>
#include <QVector>

// The column definitions of the sixteen archive tables, as a new archive is written with
// them. The running programs never use these: they take the columns from the table files.
namespace TableSchema {

// The sixteen table names ("ARCHPARAMETERS" ... "TEMPLATES") in the order of the file list.
QStringList TableNames();
// The full column definitions of one table; empty for an unknown name.
QVector<vardomel::FieldDef> FieldDefs(const QString& tableName);
// The integer columns that hold ids or links to other rows, which the tables index.
QStringList IndexedColumns(const QString& tableName);

} // namespace TableSchema
