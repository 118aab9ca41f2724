#pragma once

#include <QDateTime>
#include <functional>

namespace vardomel {

// A point in time as the archive stores it: days since 30 December 1899, the time of day
// as the fraction. Values before that day are negative and count linearly (-1.25 is
// 28 December 1899, 18:00).
using TDateTime = double;

inline constexpr qint64 kMillisecondsPerDay = 86'400'000;

// Whole milliseconds since 1899-12-30 00:00, the exact form the tables keep.
qint64 DateTimeToMilliseconds(TDateTime value);
TDateTime MillisecondsToDateTime(qint64 milliseconds);

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond = 0);
// Splits a value into its calendar parts; false when it lies outside years 1 to 9999.
bool DecodeDateTime(TDateTime value, int* year, int* month, int* day, int* hour, int* minute,
                    int* second, int* millisecond);

TDateTime FromQDateTime(const QDateTime& value); // local time, no zone conversion
QDateTime ToQDateTime(TDateTime value);

// The clock every record and operation reads. Tests replace it.
class Clock
{
public:
    using Source = std::function<TDateTime()>;
    static TDateTime Now();
    static TDateTime Today();       // Now() with the time cut off
    static TDateTime TimeOfDay();   // Now() with the date part 0
    static void SetSource(Source source); // an empty source restores the system clock
};

// Restores the system clock when it goes out of scope.
class ScopedClock
{
public:
    explicit ScopedClock(TDateTime fixedNow);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace vardomel
