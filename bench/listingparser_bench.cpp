// Reading server listings: a LIST listing of 10,000 lines in the UNIX form (the form most servers
// send), one in the DOS form, and an MLSD listing. The budget is 1,000,000 lines per second;
// "lines_per_second" is the figure to compare with it.

#include "core/ftp/listingparser.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTimeZone>

using namespace loftwing::ftp;

namespace {

constexpr int kLineCount = 10'000;
constexpr double kBudgetLinesPerSecond = 1'000'000;

const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QByteArray unixListing()
{
    QByteArray listing = "total 123456\r\n";
    for (int i = 0; i < kLineCount; ++i) {
        const bool folder = i % 10 == 0;
        const bool recent = i % 3 != 0;
        listing += QByteArray(folder ? "drwxr-xr-x" : "-rw-r--r--") + "   1 webuser  www-data "
                   + QByteArray::number(folder ? 4096 : 100 + i * 37).rightJustified(10, ' ') + ' '
                   + kMonths[i % 12] + ' ' + QByteArray::number(1 + i % 28).rightJustified(2, ' ') + ' '
                   + (recent ? QByteArray("14:05") : QByteArray(" 2006")) + ' '
                   + (i % 7 == 0 ? "datei mit blanks " : "datei_") + QByteArray::number(i) + ".html\r\n";
    }
    return listing;
}

QByteArray dosListing()
{
    QByteArray listing;
    for (int i = 0; i < kLineCount; ++i) {
        const bool folder = i % 10 == 0;
        QByteArray front = "05-01-07  09:15PM ";
        front += folder ? QByteArray("      <DIR>          ") : QByteArray::number(100 + i * 37).rightJustified(20, ' ');
        listing += front.leftJustified(39, ' ') + "datei_" + QByteArray::number(i) + ".gif\r\n";
    }
    return listing;
}

QByteArray machineListing()
{
    QByteArray listing;
    for (int i = 0; i < kLineCount; ++i) {
        listing += (i % 10 == 0 ? QByteArray("type=dir;") : "type=file;size=" + QByteArray::number(100 + i * 37) + ';')
                   + "modify=20070310140500;UNIX.mode=0644;unique=fe00g" + QByteArray::number(i) + "; datei_"
                   + QByteArray::number(i) + ".html\r\n";
    }
    return listing;
}

template <typename Read>
void runListing(benchmark::State &state, const QByteArray &listing, Read read)
{
    const ListingReference reference{2007, QDate(2007, 5, 1), QTimeZone::utc()};
    qsizetype entries = 0;
    for (auto _ : state) {
        const ListingReadResult result = read(listing, reference);
        entries = result.entries.size();
        benchmark::DoNotOptimize(result);
    }
    if (entries < kLineCount)
        state.SkipWithError("not every line was read");
    state.counters["lines_per_second"] =
        benchmark::Counter(double(kLineCount) * double(state.iterations()), benchmark::Counter::kIsRate);
    // The time the budget allows for the runs, against the time they took.
    state.counters["budget_share"] =
        benchmark::Counter(double(kLineCount) / kBudgetLinesPerSecond * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ListingParserUnix(benchmark::State &state)
{
    runListing(state, unixListing(), readListing);
}
BENCHMARK(BM_ListingParserUnix)->Unit(benchmark::kMillisecond);

void BM_ListingParserDos(benchmark::State &state)
{
    runListing(state, dosListing(), readListing);
}
BENCHMARK(BM_ListingParserDos)->Unit(benchmark::kMillisecond);

void BM_ListingParserMachine(benchmark::State &state)
{
    runListing(state, machineListing(), readMachineListing);
}
BENCHMARK(BM_ListingParserMachine)->Unit(benchmark::kMillisecond);

} // namespace
