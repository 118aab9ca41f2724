#pragma once

// The XML data-packet codec: reads a packet into TableData and writes TableData back.

#include "platform/dataset/tabledata.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <string_view>

namespace vardomel::detail {

// Replaces `data` with the packet's columns and rows. A change log is applied or the packet
// is refused. On failure returns false, leaves `data` without columns or rows and sets
// *error to a text that names sourceName.
// Tries the fast scanner first and hands anything it does not fully understand to the expat
// reader, which gives the verdict.
bool ReadDataPacket(const QByteArray& packet, const QString& sourceName, TableData& data,
                    QString* error);
// The same with the expat reader alone: the reference the scanner is held to.
bool ReadDataPacketWithExpat(const QByteArray& packet, const QString& sourceName, TableData& data,
                             QString* error);

// Every live row, no change log.
QByteArray WriteDataPacket(const TableData& data);
// The same, handed to sink piece by piece; false as soon as the sink refuses a piece.
using PacketSink = std::function<bool(const char* bytes, qsizetype size)>;
bool WriteDataPacket(const TableData& data, const PacketSink& sink);

// The encoding of a file without an encoding declaration is decided once for the whole
// file: valid UTF-8 throughout is returned as it is; anything else is read as Windows-1251
// and returned as UTF-8. *changed tells whether the file was converted.
QByteArray RepairUtf8(const QByteArray& bytes, bool* changed);

// Validity of UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

} // namespace vardomel::detail
