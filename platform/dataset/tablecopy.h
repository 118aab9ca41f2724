#pragma once

#include "platform/dataset/table.h"

#include <memory>

namespace vardomel {

// Copies one cell between tables whose columns have the same type; a null stays null.
void CopyCell(const Table& source, int slot, int field, Table& target, int row, int targetField);

// Appends a copy of every live row of source to target, column by column in order; the
// two tables have columns of the same types.
void CopyRows(const Table& source, Table& target);

// A data packet names each row attribute after its column, so a column whose name is no
// XML name ("$0Path", "Due date") cannot be written as it is. These keep such a column's
// own name in its FIELD's "fieldname" attribute and give the row attribute an encoded name
// ("_x0024_0Path"); columns with XML names are written as usual.
bool SaveTableWithFieldNames(const Table& table, const QString& path, QString* error);
// The packet that save writes, as bytes.
QByteArray PacketWithFieldNames(const Table& table);
// Reads a packet and names each column by its "fieldname" when it has one. Null on failure,
// with *error naming the file.
std::unique_ptr<Table> LoadTableWithFieldNames(const QString& path, QString* error);

} // namespace vardomel
