#pragma once

// The cell values of a data packet, as both packet readers parse them into a column, and the
// UTF-8 and name checks both readers share.

#include "platform/dataset/tabledata.h"

#include <optional>
#include <string>
#include <string_view>

namespace vardomel::detail {

// Length of the valid UTF-8 sequence at p (1 to 4), or 0 when the bytes there are not one
// (overlong forms, surrogates and anything above U+10FFFF are not).
int Utf8SequenceLength(const unsigned char* p, const unsigned char* end, char32_t* codePoint);
void AppendUtf8(std::string& out, char32_t c);

// The column type a FIELD's fieldtype names.
std::optional<FieldType> FieldTypeFromName(std::string_view name);
// Reads `count` decimal digits at p.
bool ParseDigits(const char* p, int count, int* value);
bool IsValidDate(int year, int month, int day);
// yyyymmdd, optionally followed by Thh:nn:ss and 1 to 3 digits of milliseconds.
bool ParseDateTimeValue(std::string_view text, bool allowTime, qint64* milliseconds);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// Parses the attribute value of a cell into column[slot]; an empty non-text value is a null.
// False when the value does not fit the column's type.
bool StoreValue(Column& column, int slot, std::string_view value);
// Close enough to XML's Name production to keep a column that can never name a row attribute
// out of the table.
bool IsXmlName(const QString& name);

} // namespace vardomel::detail
