/*
 * Pings the loopback address directly, then feeds ping replies into a TraceRoute to check that a
 * trace to the loopback ends at its first hop.
 */
#include "core/tools/icmpping.h"
#include "core/tools/traceroute.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

TEST(IcmpPing, ATraceToTheLoopbackEndsAtHopOneWithTheTargetReached)
{
    const PingReply first = pingHost(QStringLiteral("127.0.0.1"), 2000, 32, false);
    // A ping refused with the "nicht erlaubt" error skips the test instead of failing it.
    if (!first.success && first.error.contains(QStringLiteral("nicht erlaubt")))
        GTEST_SKIP() << first.error.toStdString();
    ASSERT_TRUE(first.success) << first.error.toStdString();
    EXPECT_EQ(first.replyAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(first.dataSize, 32);

    // The target is given as a plain number, which the trace is expected to resolve to 127.0.0.1.
    TraceRoute trace(QStringLiteral("2130706433"));
    ASSERT_TRUE(trace.firstReply(pingHost(TraceRoute::targetHostFor(QStringLiteral("2130706433")), 2000, 32, false)));
    EXPECT_EQ(trace.targetAddress(), QStringLiteral("127.0.0.1"));
    trace.hopReply(1, pingHost(trace.targetAddress(), 2000, 1, false));
    EXPECT_TRUE(trace.stopped());
    // The first hop is on the third line, after two lines that precede it.
    EXPECT_TRUE(trace.lines().at(2).startsWith(QStringLiteral(" 1  "))) << trace.lines().join(u'\n').toStdString();
    EXPECT_TRUE(trace.lines().at(2).contains(QStringLiteral("127.0.0.1")));
}

} // namespace
