/*
 * Tests TransferProgress against a clock the test sets by hand. The fixture connects a progress
 * object to a CoreRig's status display and project, makes the rig's clock return the settable
 * `now`, and records every remainingTimeShown text. Each test sets totalBytes, calls
 * startEstimate, feeds byte counts through onBytesMoved and advances the estimate with
 * estimator()->tick(). It then checks the shown percentages, the remaining-time texts, the reset
 * signal and the static rate and clock formatters.
 */
#include "core/transfer/transferprogress.h"
#include "support/corerig.h"
#include "support/launchedserver.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

struct ProgressFixture
{
    test::CoreRig rig;
    TransferProgress progress{rig.status(), rig.project(), rig.clock};
    QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0));
    QStringList remaining;

    ProgressFixture()
    {
        test::ensureCoreApplication();
        // The lambda reads `now` through `this`, so a test moves time only by assigning f.now.
        rig.clock = [this] { return now; };
        QObject::connect(&progress, &TransferProgress::remainingTimeShown,
                         [this](const QString &text) { remaining.append(text); });
    }
};

TEST(TransferProgress, ThreeEqualFilesCountAsARoundedThirdEach)
{
    ProgressFixture f;
    f.progress.totalBytes = 3000;
    f.progress.startEstimate();
    for (int file = 0; file < 3; ++file)
        f.progress.onBytesMoved(1000);
    // Each step is rounded: 1000/3000 is 33.3 and shows 33, 2000/3000 is 66.7 and shows 67, and
    // the last step shows 100.
    EXPECT_EQ(f.rig.status().visiblePercents(), (QList<int>{33, 67, 100}));
}

TEST(TransferProgress, RemainingTimeIsTheElapsedTimeUntilBytesArriveThenTheEstimateLeft)
{
    ProgressFixture f;
    f.progress.totalBytes = 1000;
    f.progress.startEstimate();
    // No bytes have arrived yet, so the text is simply the elapsed 2 s.
    f.now = f.now.addSecs(2);
    f.progress.estimator()->tick();
    ASSERT_EQ(f.remaining.size(), 1);
    EXPECT_EQ(f.remaining.last(), QStringLiteral("00:00:02"));

    f.now = f.now.addSecs(8);
    f.progress.onBytesMoved(500);
    f.progress.estimator()->tick();
    // At 10 s, 500 of 1000 bytes gives 50 B/s and 20 s in all, so 10 s are left.
    EXPECT_EQ(f.remaining.last(), QStringLiteral("00:00:10")) << "20 s estimated, 10 s gone";
}

TEST(TransferProgress, EstimateOfHugeBatchesDoesNotOverflow)
{
    ProgressFixture f;
    // 2^43 bytes times 3.6 million elapsed milliseconds is about 3.2e19, above the qint64 limit of
    // about 9.2e18, so a naive product would overflow here.
    f.progress.totalBytes = qint64(8) << 40; // 8 TiB
    f.progress.startEstimate();
    f.now = f.now.addSecs(3600);
    f.progress.onBytesMoved(f.progress.totalBytes / 4);
    f.progress.estimator()->tick();
    // A quarter of the bytes in one hour means four hours in all, so three are left.
    EXPECT_EQ(f.remaining.last(), QStringLiteral("03:00:00"));
}

TEST(TransferProgress, ClearingStopsTheEstimateAndReportsTheBandLimitInForce)
{
    ProgressFixture f;
    QList<int> limits;
    QObject::connect(&f.progress, &TransferProgress::indicatorsReset, [&](int kb) { limits.append(kb); });
    // Per the expected list, settings 0 and 2 are both reported as 0, while 3 and 50 are reported
    // as they stand.
    for (int setting : {0, 2, 3, 50}) {
        f.rig.project().config.bandLimit = setting;
        f.progress.totalBytes = 10;
        f.progress.startEstimate();
        f.progress.clearProgress();
        EXPECT_FALSE(f.progress.estimator()->isEnabled());
        EXPECT_EQ(f.progress.totalBytes, 0);
    }
    EXPECT_EQ(limits, (QList<int>{0, 0, 3, 50}));
    f.progress.onBytesMoved(5);
    // clearProgress set totalBytes to 0, so bytes moved afterwards are not counted.
    EXPECT_EQ(f.progress.currentBytes, 0) << "no batch, no count";
}

TEST(TransferProgress, RateAndClockFormats)
{
    const QLocale previous;
    // The German locale puts a comma before the decimals, so these texts also prove the formatter
    // follows the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::pair<qint64, const char *> rates[] = {
        {0, "0"},           {1, "1"},          {1023, "1023"},         {1024, "1,00 kb"},
        {1536, "1,50 kb"},  {1048576, "1,00 mb"}, {1073741824, "1,00 gb"}, {-5, "-0,00 gb"},
    };
    for (const auto &[bytes, text] : rates)
        EXPECT_EQ(TransferProgress::rateText(bytes), QString::fromUtf8(text)) << bytes;
    // The previous default is put back so later tests do not inherit the German locale.
    QLocale::setDefault(previous);

    EXPECT_EQ(TransferProgress::clockText(-5000), QStringLiteral("00:00:05"));
    // 25 h 1 min 1 s shows as 01:01:01, because hours are taken modulo 24.
    EXPECT_EQ(TransferProgress::clockText((25 * 3600 + 61) * 1000), QStringLiteral("01:01:01")) << "hours wrap";
}

} // namespace
