// Reading server listings: a LIST listing of 10,000 lines in the UNIX form (the form most servers
// send), one in the DOS form, and an MLSD listing; then listings that mix the other forms of each
// (German dates, the day before the month, ISO and numeric dates, lines without a date; Windows
// servers with four-digit years, German and year-first dates). The budget is 1,500,000 lines per
// second in every form; "lines_per_second" is the figure to compare with it.

#include "core/ftp/listingparser.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTimeZone>

using namespace loftwing::ftp;

namespace {

constexpr int kLineCount = 10'000;
constexpr double kBudgetLinesPerSecond = 1'500'000;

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

// The other forms of UNIX lines, one after another.
QByteArray mixedUnixListing()
{
    const char *const germanMonths[] = {"Jan.", "Feb.", "März", "Apr.", "Mai", "Juni",
                                        "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."};
    QByteArray listing = "total 123456\r\n";
    for (int i = 0; i < kLineCount; ++i) {
        const QByteArray day = QByteArray::number(1 + i % 28);
        const QByteArray month = QByteArray::number(1 + i % 12);
        const QByteArray size = QByteArray::number(100 + i * 37).rightJustified(10, ' ');
        QByteArray date;
        switch (i % 8) {
        case 0: // German, with time or year
            date = day + ". " + germanMonths[i % 12] + (i % 3 ? ", 20:10" : "  2003");
            break;
        case 1: // the day before the month
            date = day.rightJustified(2, ' ') + ' ' + kMonths[i % 12] + (i % 3 ? " 02:27" : "  2014");
            break;
        case 2: // ISO
            date = "2005-" + month.rightJustified(2, '0') + '-' + day.rightJustified(2, '0') + " 21:22";
            break;
        case 3: // numbers only
            date = month + ' ' + day + " 03:26";
            break;
        case 4:
            date = QByteArray(kMonths[i % 12]) + ' ' + day.rightJustified(2, '0') + ", 2002 09:47";
            break;
        case 5:
            date = "2004." + month.rightJustified(2, '0') + '.' + day.rightJustified(2, '0');
            break;
        case 6: // no date
            break;
        default: // the common form, with a grouped size
            date = QByteArray(kMonths[i % 12]) + ' ' + day.rightJustified(2, ' ') + " 14:05";
            break;
        }
        listing += QByteArray(i % 10 == 0 ? "drwxr-xr-x" : "-rw-r--r--") + "   1 webuser  www-data " + size + ' ' + date
                   + (date.isEmpty() ? "" : " ") + (i % 7 == 0 ? "datei mit blanks " : "datei_") + QByteArray::number(i)
                   + ".html\r\n";
    }
    return listing;
}

// Windows servers with four-digit years, in a German locale and with the year first.
QByteArray mixedDosListing()
{
    QByteArray listing;
    for (int i = 0; i < kLineCount; ++i) {
        const bool folder = i % 10 == 0;
        const QByteArray day = QByteArray::number(1 + i % 28).rightJustified(2, '0');
        const QByteArray month = QByteArray::number(1 + i % 12).rightJustified(2, '0');
        QByteArray front;
        switch (i % 3) {
        case 0:
            front = month + '-' + day + "-2013  09:46AM ";
            break;
        case 1:
            front = day + '.' + month + ".2003  10:15 ";
            break;
        default:
            front = "1999/" + month + '/' + day + "  23:59 ";
            break;
        }
        front += folder ? QByteArray("      <DIR>         ") : QByteArray::number(100 + i * 37).rightJustified(20, ' ');
        listing += front + " datei_" + QByteArray::number(i) + ".gif\r\n";
    }
    return listing;
}

// Reads the listing over and over; every line must give an entry, and datedLines of them a date.
template <typename Read>
void runListing(benchmark::State &state, const QByteArray &listing, Read read, int datedLines = kLineCount)
{
    const ListingReference reference{2007, QDate(2007, 5, 1), QTimeZone::utc()};
    qsizetype entries = 0;
    qsizetype dated = 0;
    for (auto _ : state) {
        const ListingReadResult result = read(listing, reference);
        entries = result.entries.size();
        benchmark::DoNotOptimize(result);
    }
    for (const ListingEntry &entry : read(listing, reference).entries)
        dated += entry.dateText.isEmpty() ? 0 : 1;
    if (entries < kLineCount || dated != datedLines)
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

void BM_ListingParserUnixOtherForms(benchmark::State &state)
{
    // One line in eight has no date.
    runListing(state, mixedUnixListing(), readListing, kLineCount - kLineCount / 8);
}
BENCHMARK(BM_ListingParserUnixOtherForms)->Unit(benchmark::kMillisecond);

void BM_ListingParserDosOtherForms(benchmark::State &state)
{
    runListing(state, mixedDosListing(), readListing);
}
BENCHMARK(BM_ListingParserDosOtherForms)->Unit(benchmark::kMillisecond);

} // namespace
