/*
 * Tests DecodeDateTime, which splits a TDateTime (days counted from 1899-12-30, with the time of
 * day as the fraction) into year through millisecond and refuses values outside years 1 to 9999.
 * The cases cover the epoch, values before it, leap years, rounding to the millisecond and both
 * ends of the range. Every day of the range is checked against Qt's calendar, and EncodeDateTime
 * followed by DecodeDateTime must give the parts back.
 */
#include "platform/core/datetime.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

using vardomel::DecodeDateTime;
using vardomel::TDateTime;

namespace {

// Fields default to zero, so a brace list that gives only a date leaves the time at midnight.
struct Parts
{
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
    bool operator==(const Parts&) const = default;
};

// Lets gtest print Parts in its failure messages.
std::ostream& operator<<(std::ostream& out, const Parts& p)
{
    return out << p.Year << '-' << p.Month << '-' << p.Day << ' ' << p.Hour << ':' << p.Minute
               << ':' << p.Second << '.' << p.Millisecond;
}

// nullopt stands for a value DecodeDateTime refused.
std::optional<Parts> Decoded(TDateTime value)
{
    Parts p;
    if (!DecodeDateTime(value, &p.Year, &p.Month, &p.Day, &p.Hour, &p.Minute, &p.Second,
                        &p.Millisecond))
        return std::nullopt;
    return p;
}

// The day through Qt's calendar, which counts the same proleptic Gregorian days.
Parts DayThroughQt(qint64 days)
{
    // Adding a day offset to the Julian day of the epoch gives the same day in Qt's calendar.
    constexpr qint64 kJulianDayOf1899_12_30 = 2415019;
    const QDate date = QDate::fromJulianDay(kJulianDayOf1899_12_30 + days);
    return {date.year(), date.month(), date.day()};
}

// One millisecond as a fraction of a day.
constexpr double kMs = 1.0 / vardomel::kMillisecondsPerDay;

TEST(DecodeDateTime, SplitsValuesIntoCalendarParts)
{
    const struct
    {
        TDateTime Value;
        Parts Expected;
    } cases[] = {
        {0.0, {1899, 12, 30}},
        {1.0, {1899, 12, 31}},
        {2.0, {1900, 1, 1}},
        {-1.0, {1899, 12, 29}},
        {-1.25, {1899, 12, 28, 18}}, // before the epoch the fraction counts forward
        {-0.5, {1899, 12, 29, 12}},
        {60.0, {1900, 2, 28}}, // 1900 is no leap year
        {61.0, {1900, 3, 1}},
        {36585.0, {2000, 2, 29}}, // 2000 is one
        {45352.0 + 0.354224537, {2024, 3, 1, 8, 30, 5}},
        {45352.0 + 123 * kMs, {2024, 3, 1, 0, 0, 0, 123}},
        {45352.0 + (86'399'999) * kMs, {2024, 3, 1, 23, 59, 59, 999}},
        {45352.0 + 86'399'999.6 * kMs, {2024, 3, 2}}, // rounds to the next midnight
        {45352.0 + 0.4 * kMs, {2024, 3, 1}},
        {-693593.0, {1, 1, 1}},
        {-693593.0 + 0.5, {1, 1, 1, 12}},
        {2958465.0, {9999, 12, 31}},
        {2958465.0 + 86'399'999 * kMs, {9999, 12, 31, 23, 59, 59, 999}},
        {-578041.0, {317, 5, 17}}, // long before the Gregorian reform, counted on
    };
    // Each value must decode and match all seven parts.
    for (const auto& c : cases) {
        const auto parts = Decoded(c.Value);
        ASSERT_TRUE(parts) << c.Value;
        EXPECT_EQ(*parts, c.Expected) << c.Value;
    }
}

TEST(DecodeDateTime, RefusesValuesOutsideTheCalendar)
{
    // Refused: the day before 0001-01-01, one millisecond before that day, the day after
    // 9999-12-31, a value that rounds up past its last millisecond, huge values, NaN and both
    // infinities.
    for (const TDateTime value :
         {-693594.0, -693593.0 - kMs, 2958466.0, 2958465.0 + 86'399'999.6 * kMs, 1e12, -1e12, 1e300,
          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(Decoded(value)) << value;
}

TEST(DecodeDateTime, AgreesWithQtsCalendarOnEveryDayOfTheYears)
{
    // Walks every day from 0001-01-01 to 9999-12-31, over 3.6 million of them. Adding 0.75 puts
    // each at 18:00, and since the day is the floor of the value, -1 + 0.75 = -0.25 still lands on
    // day -1 before the epoch.
    for (qint64 day = -693593; day <= 2958465; ++day) {
        const auto parts = Decoded(double(day) + 0.75);
        ASSERT_TRUE(parts) << day;
        const Parts expected = DayThroughQt(day);
        ASSERT_EQ(Parts({parts->Year, parts->Month, parts->Day}), expected) << day;
        // The fraction must come out as 18:00 for every day, before the epoch too.
        ASSERT_EQ(parts->Hour, 18) << day;
    }
}

TEST(DecodeDateTime, UndoesEncodeDateTime)
{
    const struct
    {
        Parts Value;
    } cases[] = {{{1, 1, 1}},
                 {{1, 1, 1, 0, 0, 0, 1}},
                 {{1899, 12, 29, 23, 59, 59, 999}},
                 {{1899, 12, 30}},
                 {{1900, 2, 28, 12}},
                 {{2024, 2, 29, 7, 8, 9, 10}},
                 {{1600, 2, 29, 1}},
                 {{9999, 12, 31, 23, 59, 59, 999}}};
    // Encoding and then decoding must return every part, from the first millisecond of year 1 to
    // the last of 9999.
    for (const auto& c : cases) {
        const Parts& p = c.Value;
        const TDateTime value = vardomel::EncodeDateTime(p.Year, p.Month, p.Day, p.Hour, p.Minute,
                                                         p.Second, p.Millisecond);
        const auto parts = Decoded(value);
        ASSERT_TRUE(parts) << p;
        EXPECT_EQ(*parts, p);
    }
}

} // namespace
