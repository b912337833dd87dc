#include "core/tools/traceroute.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

PingReply answer(const char *address, int milliseconds, const char *name = "")
{
    PingReply reply;
    reply.success = true;
    reply.replyAddress = QString::fromLatin1(address);
    reply.replyName = QString::fromLatin1(name);
    reply.roundTripMs = milliseconds;
    return reply;
}

PingReply timeout()
{
    PingReply reply;
    reply.error = QStringLiteral("Request Zeitüberschreitung");
    return reply;
}

PingReply resolved(const char *address)
{
    PingReply reply = answer(address, 3);
    reply.resolvedAddress = QString::fromLatin1(address);
    reply.dataSize = 32;
    return reply;
}

TEST(TraceRoute, ADecimalNumberIsTracedAsItsDottedAddress)
{
    const std::pair<const char *, const char *> cases[] = {
        {"2130706433", "127.0.0.1"}, {" 3232235777 ", "192.168.1.1"}, {"0", "0"},
        {"ftp.example.org", "ftp.example.org"}, {"10.0.0.1", "10.0.0.1"}, {"4294967296", "4294967296"},
    };
    for (const auto &[typed, host] : cases)
        EXPECT_EQ(TraceRoute::targetHostFor(QLatin1String(typed)), QLatin1String(host)) << typed;
}

TEST(TraceRoute, HopsStandInHopOrderAndARepeatedRouterGetsNoLine)
{
    TraceRoute trace(QStringLiteral("ziel.example.org"));
    ASSERT_TRUE(trace.firstReply(resolved("10.9.9.9")));
    trace.hopReply(3, answer("10.0.0.2", 12)); // the third router answers from the second one's address
    trace.hopReply(2, answer("10.0.0.2", 8, "router2"));
    trace.hopReply(1, answer("10.0.0.1", 1, "router1"));
    EXPECT_FALSE(trace.stopped());
    trace.hopReply(4, answer("10.9.9.9", 20, "ziel"));
    EXPECT_TRUE(trace.stopped()) << "the target answered";
    trace.finish(false);
    EXPECT_EQ(trace.lines(), (QStringList{"Trace Route : ziel.example.org", "Ping 32 Bytes 3 msecs",
                                          " 1     1  10.0.0.1          router1", " 2     8  10.0.0.2          router2",
                                          "", " 4    20  10.9.9.9          ziel", "Trace Route komplett"}));
}

TEST(TraceRoute, EightTimeoutsStopTheTraceAndLateRepliesKeepTheirPlace)
{
    TraceRoute trace(QStringLiteral("10.1.1.1"));
    ASSERT_TRUE(trace.firstReply(resolved("10.1.1.1")));
    for (int hop = 1; hop <= 8; ++hop) {
        EXPECT_FALSE(trace.stopped()) << hop;
        trace.hopReply(hop, timeout());
    }
    EXPECT_TRUE(trace.stopped());
    trace.hopReply(9, timeout()); // still outstanding when the trace stopped: no line
    trace.hopReply(10, answer("10.0.0.10", 5));
    trace.finish(true);
    const QStringList lines = trace.lines();
    EXPECT_EQ(lines.at(2), QStringLiteral(" 1     0                    Request Zeitüberschreitung"));
    EXPECT_EQ(lines.at(9), QStringLiteral(" 8     0                    Request Zeitüberschreitung"));
    EXPECT_EQ(lines.at(10), QString()) << "hop 9 timed out after the stop";
    EXPECT_EQ(lines.at(11), QStringLiteral("10     5  10.0.0.10"));
    EXPECT_EQ(lines.mid(12), (QStringList{"Angehalten wegen zu vieler Fehler", "Abbruch durch Anwender",
                                           "Trace Route komplett"}));
}

TEST(TraceRoute, AnUnresolvedHostEndsTheTraceAfterTheFirstPing)
{
    TraceRoute trace(QStringLiteral("gibt-es-nicht.invalid"));
    PingReply failed;
    failed.error = QStringLiteral("Der Name gibt-es-nicht.invalid lässt sich nicht auflösen");
    EXPECT_FALSE(trace.firstReply(failed));
    EXPECT_EQ(trace.lines().last(),
              QStringLiteral("Ping für () nicht möglich, Fehler : Der Name gibt-es-nicht.invalid lässt sich nicht "
                             "auflösen"));
}

} // namespace
