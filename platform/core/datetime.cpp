#include "platform/core/datetime.h"

#include <cmath>
#include <limits>

namespace vardomel {
namespace {

// Julian day of 1899-12-30. A plain number, so the routines work during static
// initialisation of other files too.
constexpr qint64 kEpochJulianDay = 2415019;

Clock::Source& ClockSource()
{
    static Clock::Source source;
    return source;
}

} // namespace

qint64 DateTimeToMilliseconds(TDateTime value)
{
    return static_cast<qint64>(std::llround(value * kMillisecondsPerDay));
}

TDateTime MillisecondsToDateTime(qint64 milliseconds)
{
    return static_cast<double>(milliseconds) / kMillisecondsPerDay;
}

TDateTime EncodeDate(int year, int month, int day)
{
    return static_cast<double>(QDate(year, month, day).toJulianDay() - kEpochJulianDay);
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond)
{
    const qint64 days = QDate(year, month, day).toJulianDay() - kEpochJulianDay;
    const qint64 ms =
        days * kMillisecondsPerDay + ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    return MillisecondsToDateTime(ms);
}

namespace {

// The first and the last day of the calendar years 1 to 9999, counted from 1899-12-30.
constexpr qint64 kFirstDay = -693593;
constexpr qint64 kLastDay = 2958465;

struct CivilDate
{
    int Year, Month, Day;
};

// The proleptic Gregorian date of a day counted from 1899-12-30, by arithmetic alone: lists
// decode dates by the ten thousand, and the general calendar costs several times as much.
// Days are counted in 400-year eras from 1 March of year 0, so that the leap day ends a year.
constexpr CivilDate CivilDateOf(qint64 days)
{
    constexpr qint64 kFromMarchOfYear0 = 693899; // 0000-03-01 to 1899-12-30
    constexpr qint64 kDaysPerEra = 146097;
    const qint64 shifted = days + kFromMarchOfYear0;
    const qint64 era = (shifted >= 0 ? shifted : shifted - (kDaysPerEra - 1)) / kDaysPerEra;
    const qint64 dayOfEra = shifted - era * kDaysPerEra;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    const int year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

static_assert(CivilDateOf(0).Year == 1899 && CivilDateOf(0).Month == 12 &&
              CivilDateOf(0).Day == 30);
static_assert(CivilDateOf(kFirstDay).Year == 1 && CivilDateOf(kFirstDay).Day == 1);
static_assert(CivilDateOf(kLastDay).Year == 9999 && CivilDateOf(kLastDay).Month == 12 &&
              CivilDateOf(kLastDay).Day == 31);

} // namespace

bool DecodeDateTime(TDateTime value, int* year, int* month, int* day, int* hour, int* minute,
                    int* second, int* millisecond)
{
    // Past this the milliseconds no longer fit a qint64; it lies far outside the calendar.
    constexpr double kFarOutside = 1e9;
    if (!std::isfinite(value) || std::fabs(value) > kFarOutside)
        return false;
    const qint64 ms = DateTimeToMilliseconds(value);
    qint64 days = ms / kMillisecondsPerDay;
    qint64 rest = ms % kMillisecondsPerDay;
    if (rest < 0) {
        rest += kMillisecondsPerDay;
        --days;
    }
    if (days < kFirstDay || days > kLastDay)
        return false;
    const CivilDate date = CivilDateOf(days);
    *year = date.Year;
    *month = date.Month;
    *day = date.Day;
    *millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    *second = static_cast<int>(rest % 60);
    rest /= 60;
    *minute = static_cast<int>(rest % 60);
    *hour = static_cast<int>(rest / 60);
    return true;
}

TDateTime FromQDateTime(const QDateTime& value)
{
    const QTime t = value.time();
    return EncodeDateTime(value.date().year(), value.date().month(), value.date().day(), t.hour(),
                          t.minute(), t.second(), t.msec());
}

QDateTime ToQDateTime(TDateTime value)
{
    int y, mo, d, h, mi, s, ms;
    if (!DecodeDateTime(value, &y, &mo, &d, &h, &mi, &s, &ms))
        return {};
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

namespace {

// The system's local time. Asking for the local time re-reads the time zone each call, and
// every new record asks for it: the offset from UTC is taken afresh once per second only.
TDateTime SystemNow()
{
    constexpr qint64 kMillisecondsFrom1899To1970 = 25569 * kMillisecondsPerDay;
    thread_local qint64 offsetSecond = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetMilliseconds = 0;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    if (utc / 1000 != offsetSecond) {
        offsetSecond = utc / 1000;
        offsetMilliseconds = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
    }
    return MillisecondsToDateTime(utc + offsetMilliseconds + kMillisecondsFrom1899To1970);
}

} // namespace

TDateTime Clock::Now()
{
    const Source& source = ClockSource();
    return source ? source() : SystemNow();
}

TDateTime Clock::Today()
{
    return std::floor(Now());
}

TDateTime Clock::TimeOfDay()
{
    const TDateTime now = Now();
    return now - std::floor(now);
}

void Clock::SetSource(Source source)
{
    ClockSource() = std::move(source);
}

ScopedClock::ScopedClock(TDateTime fixedNow)
{
    Clock::SetSource([fixedNow] { return fixedNow; });
}

ScopedClock::~ScopedClock()
{
    Clock::SetSource({});
}

} // namespace vardomel
