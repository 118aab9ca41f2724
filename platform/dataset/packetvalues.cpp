/*
 * Parses the text of a packet cell into a column's typed storage, and holds the UTF-8 decoding,
 * UTF-8 encoding and name check that the packet readers share. StoreValue is the entry point. Text
 * goes into the column as given. Integers and floats are parsed with from_chars, dates by the
 * parser built on ParseDigits and IsValidDate, and booleans by a case-blind TRUE/FALSE match. Only
 * a value that parsed clears the slot's null bit.
 */
#include "platform/dataset/packetvalues.h"

#include <algorithm>
#include <charconv>

namespace vardomel::detail {

// Length of the valid UTF-8 sequence at p (1 to 4), or 0 when the bytes there are not one.
int Utf8SequenceLength(const unsigned char* p, const unsigned char* end, char32_t* codePoint)
{
    // The first byte is read before any bounds check, so callers must pass p < end.
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    // The lead byte sets both the length and the smallest code point that length may encode. An
    // overlong form such as C0 80 (zero in two bytes) therefore fails the minimum test below.
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes counts as invalid, so nothing is read past end.
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // ED A0 80 decodes to 0xD800, a surrogate, and is refused. F4 90 80 80 decodes to 0x110000,
    // which is above the Unicode range.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

// Encodes c in its shortest form; for example U+00E9 becomes C3 A9. Nothing here checks that c is
// a valid code point.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Names match case-sensitively, and an unknown name gives nullopt so the caller decides what to
// do.
std::optional<FieldType> FieldTypeFromName(std::string_view name)
{
    if (name == "i4")
        return FieldType::Integer;
    if (name == "r8")
        return FieldType::Float;
    if (name == "string")
        return FieldType::Text;
    if (name == "date")
        return FieldType::Date;
    if (name == "dateTime")
        return FieldType::DateTime;
    if (name == "boolean")
        return FieldType::Boolean;
    return std::nullopt;
}

bool ParseDigits(const char* p, int count, int* value)
{
    // There is no sign handling and no overflow check; the callers in this file pass at most 4
    // digits. A count of 0 yields 0 and succeeds.
    int result = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        result = result * 10 + (p[i] - '0');
    }
    *value = result;
    return true;
}

bool IsValidDate(int year, int month, int day)
{
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    // Gregorian rule: a year divisible by 100 is a leap year only when it is also divisible by
    // 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
}

// yyyymmdd, optionally followed by Thh:nn:ss and 1 to 3 digits of milliseconds.
bool ParseDateTimeValue(std::string_view text, bool allowTime, qint64* milliseconds)
{
    int year = 0, month = 0, day = 0;
    // The date is exactly the first 8 characters, read as 4 digits of year, 2 of month and 2 of
    // day.
    if (text.size() < 8 || !ParseDigits(text.data(), 4, &year) ||
        !ParseDigits(text.data() + 4, 2, &month) || !ParseDigits(text.data() + 6, 2, &day) ||
        !IsValidDate(year, month, day))
        return false;
    // Days since the epoch day, times the milliseconds in a day. A date before the epoch gives a
    // negative count.
    qint64 result = (DaysFromCivil(year, month, day) - EpochDays()) * kMillisecondsPerDay;
    if (text.size() > 8) {
        int hour = 0, minute = 0, second = 0, ms = 0;
        const std::string_view time = text.substr(8);
        // The time part needs at least 'T', hh, ':', mm, ':', ss, which is 9 characters. A Date
        // column (allowTime false) refuses any text past the date.
        if (!allowTime || time.size() < 9 || time[0] != 'T' || time[3] != ':' || time[6] != ':' ||
            !ParseDigits(time.data() + 1, 2, &hour) || !ParseDigits(time.data() + 4, 2, &minute) ||
            !ParseDigits(time.data() + 7, 2, &second) || hour > 23 || minute > 59 || second > 59)
            return false;
        // Whatever follows the seconds must be 0 to 3 bare digits with no separator, so ".5" is
        // refused. An empty fraction parses as 0.
        const std::string_view fraction = time.substr(9);
        if (fraction.size() > 3 ||
            !ParseDigits(fraction.data(), static_cast<int>(fraction.size()), &ms))
            return false;
        // Scales the fraction to milliseconds: "5" becomes 500 and "05" becomes 50.
        for (std::size_t i = fraction.size(); i < 3; ++i)
            ms *= 10;
        result += ((hour * 60LL + minute) * 60 + second) * 1000 + ms;
    }
    *milliseconds = result;
    return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // OR-ing 0x20 folds ASCII upper case to lower case for letters. That is enough for the
    // comparisons with TRUE and FALSE below.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20);
           });
}

bool StoreValue(Column& column, int slot, std::string_view value)
{
    const char* begin = value.data();
    const char* end = begin + value.size();
    // Text takes the value as given, even when empty. Only the other types read an empty value as
    // null.
    if (column.type == FieldType::Text) {
        column.StoreText(slot, value);
        return true;
    }
    if (value.empty())
        return true; // an empty non-text value reads as null
    switch (column.type) {
    case FieldType::Integer: {
        // from_chars must consume the whole value, so "12x" and " 12" are refused. A number out of
        // range for the storage type is refused too.
        const auto result = std::from_chars(begin, end, column.ints[slot]);
        if (result.ec != std::errc() || result.ptr != end)
            return false;
        break;
    }
    case FieldType::Float: {
        const auto result = std::from_chars(begin, end, column.reals[slot]);
        if (result.ec != std::errc() || result.ptr != end)
            return false;
        break;
    }
    case FieldType::Date:
    case FieldType::DateTime:
        if (!ParseDateTimeValue(value, column.type == FieldType::DateTime, &column.times[slot]))
            return false;
        break;
    case FieldType::Boolean:
        if (EqualsIgnoringCase(value, "TRUE"))
            column.bools[slot] = 1;
        else if (EqualsIgnoringCase(value, "FALSE"))
            column.bools[slot] = 0;
        else
            return false;
        break;
    case FieldType::Text:
        break;
    }
    // Reached only when the value parsed; a refused value returns earlier and leaves the slot's
    // null bit as it was.
    column.nulls.Set(slot, false);
    return true;
}

// The ASCII characters by the rules, beyond ASCII the letters, digits and marks.
bool IsXmlName(const QString& name)
{
    // Every character must be a start character, except that after the first one, digits, '.' and
    // '-' are also allowed. Surrogate halves count as name characters, so characters outside the
    // BMP pass.
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool beyondAscii =
            c.unicode() >= 0x80 && (c.isLetterOrNumber() || c.isMark() || c.isSurrogate());
        const bool start = c.isLetter() || c == u'_' || c == u':' || beyondAscii;
        if (!start && (i == 0 || !(c.isDigit() || c == u'.' || c == u'-')))
            return false;
    }
    return true;
}

} // namespace vardomel::detail
