#pragma once

#include "data/uClasses.h"
#include "platform/core/datetime.h"

#include <QString>

#include <optional>

// Attribute values as text: one fixed format for numbers, dates and times, whatever the
// machine's locale, so that what a list shows can be typed back and read the same on any
// machine. Numbers use "." as the decimal point; dates are "yyyy-MM-dd", times "HH:mm:ss".

// Empty for a value outside the calendar.
QString FixedDateText(vardomel::TDateTime value);
QString FixedTimeText(vardomel::TDateTime value);
// The date, and the time unless it is midnight.
QString FixedDateTimeText(vardomel::TDateTime value);

// "H:mm:ss" or "H:mm"; the value is the time of day alone (date part 0).
std::optional<vardomel::TDateTime> ParseFixedTime(const QString& text);
// "yyyy-MM-dd", optionally followed by a blank and a time as ParseFixedTime reads it.
std::optional<vardomel::TDateTime> ParseFixedDateTime(const QString& text);
// A finite decimal number; blanks around it are ignored.
std::optional<double> ParseFixedNumber(const QString& text);
std::optional<int> ParseFixedInteger(const QString& text);

// The data type of an attribute: ATRKIND mod 100, taken as text (5) outside 1 .. 7.
enum AttributeDataType
{
    MoneyAttribute = 1,
    IntegerAttribute = 2,
    FloatAttribute = 3,
    DateAttribute = 4,
    TextAttribute = 5,
    TimeAttribute = 6,
    DateTimeAttribute = 7,
};
AttributeDataType DataTypeOf(const TATTRIBUTES& attribute);

// What a value typed for an attribute does to it.
struct AttributeInput
{
    enum Outcome
    {
        Invalid,   // the text is no value of the type; the record is unchanged
        Unchanged, // the value equals the stored one (dates are never typed)
        Changed,   // the record now holds the new value
    };
    Outcome Result = Unchanged;
    // For Invalid: the message after the double quote and the typed text, untranslated
    // ("\" is not valid Currency." and so on).
    QString ErrorText;
};
// Reads the typed text by the attribute's data type and, when it is a new value, stores it
// into the record: money is kept to the cent, text cut to its column.
AttributeInput ApplyAttributeInput(TATTRIBUTES& attribute, const QString& typed);
