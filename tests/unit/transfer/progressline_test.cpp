#include "core/transfer/progressline.h"
#include "core/transfer/transferratemeter.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// The German decimal comma for the duration of a test.
struct GermanLocale
{
    QLocale previous;
    GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(previous); }
};

ProgressLineState state(int done, int total, qint64 bytesDone, qint64 bytesTotal, qint64 rate, const char *name)
{
    ProgressLineState s;
    s.filesDone = done;
    s.filesTotal = total;
    s.bytesDone = bytesDone;
    s.bytesTotal = bytesTotal;
    s.bytesPerSecond = rate;
    s.currentName = QString::fromUtf8(name);
    return s;
}

TEST(ProgressLine, TextForStateAndWidth)
{
    const GermanLocale german;
    const qint64 mb = 1048576;
    struct Case
    {
        ProgressLineState state;
        int width;
        const char *expected;
    };
    const Case cases[] = {
        // Everything known, room for the name.
        {state(3, 10, 2 * mb, 5 * mb, 512 * 1024, "bilder/foto 1.jpg"), 100,
         "3/10 Dateien  2,00 mb/5,00 mb  512,00 kb/s  noch 00:00:06  bilder/foto 1.jpg"},
        // No rate yet: no rate and no time left; small counts in bytes.
        {state(0, 2, 100, 1000, -1, "a.htm"), 80, "0/2 Dateien  100 b/1000 b  a.htm"},
        // A rate of 0 tells no time left.
        {state(0, 1, 0, 1000, 0, "a.htm"), 80, "0/1 Dateien  0 b/1000 b  0 b/s  a.htm"},
        // A folder tree: the number of files is not known.
        {state(4, -1, 500, 700, 100, "/www/x"), 80, "4 Dateien  500 b/700 b  100 b/s  noch 00:00:02  /www/x"},
        {state(1, -1, 0, 0, -1, ""), 80, "1 Datei"},
        // Only deletions: no files to send, no bytes.
        {state(0, 0, 0, 0, -1, "Lösche : alt.htm"), 80, "Lösche : alt.htm"},
        // Nothing but empty files: no byte part.
        {state(1, 3, 0, 0, -1, "leer.txt"), 80, "1/3 Dateien  leer.txt"},
        // The name loses its beginning to fit width - 1 columns.
        {state(1, 2, 10, 20, -1, "ordner/unterordner/datei.html"), 40, "1/2 Dateien  10 b/20 b  …ner/datei.html"},
        // Too little room for a name: it is left out.
        {state(1, 2, 10, 20, -1, "ordner/datei.html"), 32, "1/2 Dateien  10 b/20 b"},
        // Not even the counts fit: cut at the width.
        {state(1, 2, 10, 20, -1, "datei.html"), 12, "1/2 Dateien"},
        // Control characters in a server's name cannot reach the terminal.
        {state(1, 1, 0, 0, -1, "a\x1b[2Jb\nc"), 80, "1/1 Dateien  a?[2Jb?c"},
    };
    for (const Case &c : cases) {
        const QString line = progressline::text(c.state, c.width);
        EXPECT_EQ(line, QString::fromUtf8(c.expected)) << c.expected;
        EXPECT_LT(line.size(), c.width) << c.expected;
    }
}

TEST(ProgressLine, SecondsLeftRoundUpAndNeedARate)
{
    EXPECT_EQ(progressline::secondsLeft(state(0, 1, 0, 1001, 100, "")), 11);
    EXPECT_EQ(progressline::secondsLeft(state(0, 1, 1000, 1000, 100, "")), 0);
    EXPECT_EQ(progressline::secondsLeft(state(0, 1, 2000, 1000, 100, "")), 0) << "more done than counted";
    EXPECT_EQ(progressline::secondsLeft(state(0, 1, 0, 1000, 0, "")), -1);
    EXPECT_EQ(progressline::secondsLeft(state(0, 1, 0, 0, 100, "")), -1);
}

TEST(TransferRateMeter, RateOverTheLastSecondsOfReadings)
{
    struct Case
    {
        std::vector<std::pair<qint64, qint64>> readings; // (ms, bytes done)
        qint64 expected;
        const char *what;
    };
    const Case cases[] = {
        {{}, -1, "no readings"},
        {{{0, 0}, {200, 1000}}, -1, "span too short"},
        {{{0, 0}, {1000, 1000}}, 1000, "one second"},
        {{{0, 0}, {1000, 50000}, {6000, 55000}, {8000, 57000}}, 1000, "the slow start drops out of the window"},
        {{{0, 0}, {1000, 90000}, {1100, 100}, {1700, 700}}, 1000, "fewer bytes start a new batch"},
    };
    for (const Case &c : cases) {
        TransferRateMeter meter(5000, 500);
        for (const auto &[ms, bytes] : c.readings)
            meter.addReading(ms, bytes);
        EXPECT_EQ(meter.bytesPerSecond(), c.expected) << c.what;
    }
}

} // namespace
