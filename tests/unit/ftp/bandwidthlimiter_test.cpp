#include "core/ftp/bandwidthlimiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace loftwing::ftp;

namespace {

TEST(BandwidthLimiter, OffMovesEverything)
{
    BandwidthLimiter limiter(0, 1000);
    EXPECT_FALSE(limiter.enabled());
    EXPECT_EQ(limiter.allowance(0, 1 << 20), 1 << 20);
    EXPECT_EQ(limiter.pauseMs(0), 0);
}

TEST(BandwidthLimiter, PausesForTheRestOfTheWindowOnceTheBudgetIsUsed)
{
    BandwidthLimiter limiter(3072, 1000); // 3 KB/s
    EXPECT_EQ(limiter.budgetPerWindow(), 3072);
    EXPECT_EQ(limiter.allowance(0, 2000), 2000);
    limiter.consumed(2000);
    EXPECT_EQ(limiter.allowance(100, 2000), 1072);
    limiter.consumed(1072);
    EXPECT_EQ(limiter.allowance(400, 2000), 0);
    EXPECT_EQ(limiter.pauseMs(400), 600);
    EXPECT_EQ(limiter.allowance(999, 10), 0);
    // The next window starts with a full budget.
    EXPECT_EQ(limiter.allowance(1000, 5000), 3072);
}

TEST(BandwidthLimiter, SamplingScalesTheBudget)
{
    BandwidthLimiter limiter(10000, 250);
    EXPECT_EQ(limiter.budgetPerWindow(), 2500);
    limiter.allowance(0, 2500);
    limiter.consumed(2500);
    EXPECT_EQ(limiter.pauseMs(50), 200);
}

TEST(BandwidthLimiter, MovesAboutTheLimitOverSeveralWindows)
{
    BandwidthLimiter limiter(3072, 1000);
    qint64 moved = 0;
    for (qint64 now = 0; now < 5000; now += 10) {
        const qint64 allowed = limiter.allowance(now, 512);
        limiter.consumed(allowed);
        moved += allowed;
    }
    EXPECT_EQ(moved, 5 * 3072);
}

} // namespace

namespace {

// One limiter serves every transfer of a session: taking the same limit again at the start of
// the next transfer keeps the window and what was moved in it; only a new limit starts afresh.
TEST(BandwidthLimiter, TheSameLimitAgainKeepsTheWindowANewOneStartsAfresh)
{
    BandwidthLimiter limiter(0, 1000);
    limiter.configure(10000, 1000);
    EXPECT_EQ(limiter.allowance(0, 8000), 8000);
    limiter.consumed(8000);

    limiter.configure(10000, 1000); // the next file
    EXPECT_EQ(limiter.allowance(300, 8000), 2000);
    limiter.consumed(2000);
    EXPECT_EQ(limiter.allowance(400, 8000), 0);
    EXPECT_EQ(limiter.pauseMs(400), 600);

    limiter.configure(20000, 1000);
    EXPECT_EQ(limiter.allowance(500, 30000), 20000);
    limiter.configure(0, 1000);
    EXPECT_FALSE(limiter.enabled());
    EXPECT_EQ(limiter.allowance(600, 30000), 30000);
}

} // namespace

namespace {

// The connections of a parallel upload share one limiter, each from its own thread: whatever
// order their reservations come in, one window never hands out more than its budget.
TEST(BandwidthLimiter, ConnectionsOnSeveralThreadsShareOneBudget)
{
    BandwidthLimiter limiter(100 * 1024, 1000);
    std::atomic<qint64> moved = 0;
    std::vector<std::thread> connections;
    for (int connection = 0; connection < 4; ++connection) {
        connections.emplace_back([&] {
            for (int chunk = 0; chunk < 200; ++chunk) {
                const qint64 allowed = limiter.reserve(10, 4096);
                // A file that ended early gives back what it did not read.
                const qint64 read = allowed - allowed / 4;
                limiter.giveBack(allowed - read);
                moved += read;
            }
        });
    }
    for (std::thread &connection : connections)
        connection.join();
    EXPECT_EQ(moved.load(), 100 * 1024);
    EXPECT_EQ(limiter.reserve(10, 1), 0);
    EXPECT_EQ(limiter.pauseMs(10), 1000);
    EXPECT_EQ(limiter.reserve(1010, 4096), 4096) << "the next window starts afresh";
}

} // namespace
