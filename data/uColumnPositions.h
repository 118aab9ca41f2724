#pragma once

#include "platform/dataset/table.h"

// The position of a column in a table, by a literal name (case-insensitive); -1 when the
// table has no such column. Rows are read by the thousand with the same literal names, so
// the position found for a name is remembered for the table and checked against the table's
// columns before it is used again: a reloaded table or one with other columns is looked up
// anew.
// The name must be a string literal (it is remembered by its address).
int ColumnPosition(const vardomel::Table& table, const char* column);
