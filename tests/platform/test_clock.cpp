#include "platform/core/datetime.h"

#include <QDateTime>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

using vardomel::Clock;

namespace {

// The system clock gives the local wall time, whatever the zone's offset. It takes the offset
// afresh once a second, so a change of zone shows after at most a second.
TEST(SystemClock, GivesTheLocalWallTime)
{
    for (const char* zone : {"UTC", "Asia/Kolkata", "America/New_York"}) {
        qputenv("TZ", zone);
        QThread::msleep(1001);
        const vardomel::TDateTime before = vardomel::FromQDateTime(QDateTime::currentDateTime());
        const vardomel::TDateTime now = Clock::Now();
        const vardomel::TDateTime after = vardomel::FromQDateTime(QDateTime::currentDateTime());
        // Within a second of what Qt says, and the day as Qt sees it.
        EXPECT_LE(before - 1.0 / 86400, now) << zone;
        EXPECT_LE(now, after + 1.0 / 86400) << zone;
        EXPECT_EQ(std::floor(Clock::Today()), std::floor(now)) << zone;
    }
    qunsetenv("TZ");
}

} // namespace
