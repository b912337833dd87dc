// The cached local clock against Qt's own local time, in several time zones.
#include "core/base/localclock.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <ctime>

using loftwing::LocalClock;

namespace {

class TimeZoneGuard
{
public:
    TimeZoneGuard() : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {}
    ~TimeZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST(LocalClock, ShowsTheSameLocalTimeAsQtInEveryTimeZone)
{
    const TimeZoneGuard guard;
    for (const char *zone : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata", "Australia/Lord_Howe"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        tzset();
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
