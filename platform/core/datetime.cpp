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

bool DecodeDateTime(TDateTime value, int* year, int* month, int* day, int* hour, int* minute,
                    int* second, int* millisecond)
{
    if (!std::isfinite(value))
        return false;
    const qint64 ms = DateTimeToMilliseconds(value);
    qint64 days = ms / kMillisecondsPerDay;
    qint64 rest = ms % kMillisecondsPerDay;
    if (rest < 0) {
        rest += kMillisecondsPerDay;
        --days;
    }
    const QDate date = QDate::fromJulianDay(kEpochJulianDay + days);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return false;
    *year = date.year();
    *month = date.month();
    *day = date.day();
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
