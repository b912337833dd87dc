// The cached local clock against Qt's own local time, in several time zones.
#include "core/base/localclock.h"
#include "support/timezoneoverride.h"

#include <gtest/gtest.h>

using loftwing::LocalClock;
using loftwing::test::TimeZoneOverride;

TEST(LocalClock, ShowsTheSameLocalTimeAsQtInEveryTimeZone)
{
    for (const char *zone : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata", "Australia/Lord_Howe"}) {
        SCOPED_TRACE(zone);
        const TimeZoneOverride override(zone);
        LocalClock clock;
        const QDateTime ours = clock.now();
        const QDateTime qts = QDateTime::currentDateTime();
        EXPECT_EQ(ours.offsetFromUtc(), qts.offsetFromUtc());
        EXPECT_LT(qAbs(ours.msecsTo(qts)), 1000);
        // Equal offsets and instants give the same wall-clock time.
        EXPECT_LT(qAbs(QDateTime(ours.date(), ours.time(), Qt::UTC).msecsTo(QDateTime(qts.date(), qts.time(), Qt::UTC))),
                  1000);
    }
}
