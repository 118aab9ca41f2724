// Typed attribute values: what each data type accepts and refuses, what is stored, and the
// one fixed format that does not follow the machine's locale.

#include "data/uAttributeValues.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using vardomel::EncodeDate;
using vardomel::EncodeDateTime;
using vardomel::TDateTime;

// TDateTime counts days, so a time typed without a date is checked as minutes times this fraction:
// 13:45 is 825 minutes, 825/1440 of a day.
constexpr double kOneMinute = 1.0 / (24 * 60);

// Every value column is filled so a check can see whether input touched a column its kind does not
// use; only ATRKIND varies between cases, and ATRID 7 must survive any input.
TATTRIBUTES Stored(int kind)
{
    TATTRIBUTES a;
    a.ATRID = 7;
    a.ATRKIND = kind;
    a.ATRINTG = 5;
    a.ATRFLOAT = 12500.0;
    a.ATRSTRING = QStringLiteral("C-2024-017");
    a.ATRDATE = EncodeDateTime(2024, 2, 21, 9, 0, 0);
    return a;
}

// Name labels the case in test names and in failure output through PrintTo.
struct InputCase
{
    const char* Name;
    int Kind;
    QString Typed;
    // Result is the outcome ApplyAttributeInput must report, and ErrorText is compared in full
    // with the text it returns, so it is empty for Changed and Unchanged.
    AttributeInput::Outcome Result;
    const char* ErrorText; // for Invalid
    // Checks the record after the input (for Invalid and Unchanged: it is as stored).
    std::function<bool(const TATTRIBUTES&)> Holds;
};

// gtest calls this overload to print a parameter, so a failing case shows its name rather than raw
// bytes.
void PrintTo(const InputCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Rebuilds Stored for the record's own kind, so one check fits every case; all four value columns
// must match it.
bool AsStored(const TATTRIBUTES& a)
{
    const TATTRIBUTES s = Stored(a.ATRKIND);
    return a.ATRINTG == s.ATRINTG && a.ATRFLOAT == s.ATRFLOAT && a.ATRSTRING == s.ATRSTRING &&
           a.ATRDATE == s.ATRDATE;
}

// Input is trimmed (" -7 ") but text is compared case by case. Money is rounded to the cent, so
// 0.125 becomes 0.13, while "12500.00" equals the stored 12500.0 and is Unchanged. A 100-character
// text keeps its first 80 characters. Kind 999 is handled as text, and kind 904 ignores input and
// stays Unchanged. A time is stored on day zero, which is 1899-12-30. A stamp takes only the fixed
// yyyy-MM-dd order, with an optional time, and refuses days that do not exist.
const InputCase kCases[] = {
    {"MoneyAccepted", 901, " 1234.5 ", AttributeInput::Changed, "",
     [](const TATTRIBUTES& a) { return a.ATRFLOAT == 1234.5; }},
    {"MoneyKeptToTheCent", 901, "0.125", AttributeInput::Changed, "",
     [](const TATTRIBUTES& a) { return a.ATRFLOAT == 0.13; }},
    {"MoneySameValue", 901, "12500.00", AttributeInput::Unchanged, "", AsStored},
    {"MoneyWithDecimalComma", 901, "12,50", AttributeInput::Invalid, "\" is not valid Currency.",
     AsStored},
    {"MoneyWords", 901, "twelve", AttributeInput::Invalid, "\" is not valid Currency.", AsStored},
    {"MoneyEmpty", 901, "", AttributeInput::Invalid, "\" is not valid Currency.", AsStored},
    {"MoneyInfinite", 901, "inf", AttributeInput::Invalid, "\" is not valid Currency.", AsStored},
    {"IntegerAccepted", 902, " -7 ", AttributeInput::Changed, "",
     [](const TATTRIBUTES& a) { return a.ATRINTG == -7; }},
    {"IntegerSameValue", 902, "5", AttributeInput::Unchanged, "", AsStored},
    {"IntegerWithFraction", 902, "4.2", AttributeInput::Invalid, "\" is not valid integer.",
     AsStored},
    {"IntegerTooLarge", 902, "99999999999", AttributeInput::Invalid, "\" is not valid integer.",
     AsStored},
    {"FloatWithExponent", 903, "1.5e3", AttributeInput::Changed, "",
     [](const TATTRIBUTES& a) { return a.ATRFLOAT == 1500.0; }},
    {"FloatWithDecimalComma", 903, "1,5", AttributeInput::Invalid, "\" is not valid Float.",
     AsStored},
    {"FloatNotANumber", 903, "nan", AttributeInput::Invalid, "\" is not valid Float.", AsStored},
    {"DateIsNeverTyped", 904, "2025-01-01", AttributeInput::Unchanged, "", AsStored},
    {"TextAccepted", 905, "C-2025-001", AttributeInput::Changed, "",
     [](const TATTRIBUTES& a) { return a.ATRSTRING == QStringLiteral("C-2025-001"); }},
    {"TextComparedExactly", 905, "c-2024-017", AttributeInput::Changed, "",
     [](const TATTRIBUTES& a) { return a.ATRSTRING == QStringLiteral("c-2024-017"); }},
    {"TextSameValue", 905, "C-2024-017", AttributeInput::Unchanged, "", AsStored},
    {"TextCutToItsColumn", 905, QString(100, QLatin1Char('x')), AttributeInput::Changed, "",
     [](const TATTRIBUTES& a) { return a.ATRSTRING == QString(80, QLatin1Char('x')); }},
    {"UnknownTypeIsText", 999, "anything", AttributeInput::Changed, "",
     [](const TATTRIBUTES& a) { return a.ATRSTRING == QStringLiteral("anything"); }},
    {"TimeWithoutSeconds", 906, "13:45", AttributeInput::Changed, "",
     [](const TATTRIBUTES& a) { return std::abs(a.ATRDATE - 825 * kOneMinute) < 1e-9; }},
    {"TimeWithSeconds", 906, "8:05:30", AttributeInput::Changed, "",
     [](const TATTRIBUTES& a) { return a.ATRDATE == EncodeDateTime(1899, 12, 30, 8, 5, 30); }},
    {"TimeOutOfRange", 906, "25:00", AttributeInput::Invalid, "\" is not valid time.", AsStored},
    {"TimeAsDate", 906, "2024-01-01", AttributeInput::Invalid, "\" is not valid time.", AsStored},
    {"StampWithTime", 907, "2024-03-01 08:30", AttributeInput::Changed, "",
     [](const TATTRIBUTES& a) { return a.ATRDATE == EncodeDateTime(2024, 3, 1, 8, 30, 0); }},
    {"StampDateOnly", 907, "2024-03-01", AttributeInput::Changed, "",
     [](const TATTRIBUTES& a) { return a.ATRDATE == EncodeDate(2024, 3, 1); }},
    {"StampSameValue", 907, "2024-02-21 09:00:00", AttributeInput::Unchanged, "", AsStored},
    {"StampNoSuchDay", 907, "2024-02-30", AttributeInput::Invalid, "\" is not valid stamp.",
     AsStored},
    {"StampInLocalOrder", 907, "01.03.2024", AttributeInput::Invalid, "\" is not valid stamp.",
     AsStored},
    {"StampWithBadTime", 907, "2024-03-01 8h30", AttributeInput::Invalid, "\" is not valid stamp.",
     AsStored},
};

class TypedInput : public ::testing::TestWithParam<InputCase>
{
};

// Each case starts from a fresh Stored record of its kind, so no case sees another's changes.
TEST_P(TypedInput, AcceptsOrRefusesAndStores)
{
    const InputCase& c = GetParam();
    TATTRIBUTES attribute = Stored(c.Kind);
    const AttributeInput input = ApplyAttributeInput(attribute, c.Typed);
    EXPECT_EQ(input.Result, c.Result);
    EXPECT_EQ(input.ErrorText.toStdString(), std::string(c.ErrorText));
    // Holds sees the record after input, so for Invalid it proves the refused value was not partly
    // written.
    EXPECT_TRUE(c.Holds(attribute));
    EXPECT_EQ(attribute.ATRID, 7);
    // Input must never change a record's id or kind, whatever the outcome.
    EXPECT_EQ(attribute.ATRKIND, c.Kind);
}

// The generator names each test after Name, so names must be unique, valid identifiers.
INSTANTIATE_TEST_SUITE_P(EveryType, TypedInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A machine set to a language with a decimal comma and another date order reads and shows
// the same as any other.
class OtherLocale : public ::testing::Test
{
protected:
    // The default locale is process-wide, so TearDown must put back the C locale or later tests in
    // the same run would parse and show under German rules.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(OtherLocale, NumbersAndDatesKeepTheFixedFormat)
{
    TATTRIBUTES money = Stored(901);
    // A decimal comma is still refused and a point accepted, so money parsing does not follow the
    // default locale.
    EXPECT_EQ(ApplyAttributeInput(money, "12,50").Result, AttributeInput::Invalid);
    EXPECT_EQ(ApplyAttributeInput(money, "12.50").Result, AttributeInput::Changed);
    EXPECT_EQ(money.ATRFLOAT, 12.5);

    const TDateTime when = EncodeDateTime(2024, 3, 1, 8, 30, 5);
    // Dates are shown as yyyy-MM-dd and times as HH:mm:ss, with a space between them in a stamp; a
    // value at exactly midnight shows the date alone.
    EXPECT_EQ(FixedDateText(when), "2024-03-01");
    EXPECT_EQ(FixedTimeText(when), "08:30:05");
    EXPECT_EQ(FixedDateTimeText(when), "2024-03-01 08:30:05");
    EXPECT_EQ(FixedDateTimeText(EncodeDate(2024, 3, 1)), "2024-03-01");
}

TEST(FixedTexts, ReadBackWhatTheyShow)
{
    // Each value is in whole seconds, so showing it and parsing it back must give the exact same
    // double.
    for (const TDateTime value : {EncodeDateTime(2024, 12, 31, 23, 59, 59), EncodeDate(1900, 1, 1),
                                  EncodeDateTime(2001, 6, 15, 0, 0, 1)}) {
        EXPECT_EQ(ParseFixedDateTime(FixedDateTimeText(value)), value);
        // The fraction of the day: for 23:59:59 it is 86399/86400.
        const TDateTime timeOfDay = value - std::floor(value);
        // ParseFixedTime returns a value that is dereferenced here; the comparison allows 1e-9
        // because the time is rebuilt from hours, minutes and seconds.
        EXPECT_NEAR(*ParseFixedTime(FixedTimeText(value)), timeOfDay, 1e-9);
    }
    // A date the calendar cannot hold gives an empty text rather than a wrong date.
    EXPECT_EQ(FixedDateText(-1e9), QString()); // outside the calendar
}

TEST(FixedTexts, PadEveryPartAndShowATimeOfMillisecondsAlone)
{
    // Years below 1000 are zero-padded to four digits, and year 9999 still fits.
    EXPECT_EQ(FixedDateTimeText(EncodeDateTime(7, 2, 3, 4, 5, 6)), "0007-02-03 04:05:06");
    EXPECT_EQ(FixedDateTimeText(EncodeDateTime(9999, 12, 31, 23, 59, 59)), "9999-12-31 23:59:59");
    EXPECT_EQ(FixedDateText(EncodeDate(1, 1, 1)), "0001-01-01");
    // A date with no time part still shows a time of 00:00:00 when asked for the time alone.
    EXPECT_EQ(FixedTimeText(EncodeDate(2024, 3, 1)), "00:00:00");
    // Only midnight exactly leaves the time out.
    const TDateTime oneMillisecond = EncodeDateTime(2024, 3, 1, 0, 0, 0, 1);
    // One millisecond after midnight is not midnight, so the time is shown, but milliseconds are
    // dropped, which leaves 00:00:00.
    EXPECT_EQ(FixedDateTimeText(oneMillisecond), "2024-03-01 00:00:00");
    EXPECT_EQ(FixedTimeText(oneMillisecond), "00:00:00");
}

} // namespace
