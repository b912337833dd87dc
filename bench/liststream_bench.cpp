// Writing and reading the stored form of a 100,000-entry file list. The load and save budgets
// (0.5 s and 1 s, archive included) leave about 0.2 s for each of these; "budget_share" is the
// part of those 0.2 s that one run takes (0.25: a quarter).

#include "core/filelist/fileentry.h"
#include "core/filelist/liststream.h"

#include <benchmark/benchmark.h>

#include <QLocale>

#include <chrono>
#include <vector>

using namespace loftwing;

namespace {

constexpr int kEntryCount = 100'000;
constexpr int kFolderCount = 5'000;
constexpr double kBudgetSeconds = 0.2;

QString stamp(int day, int second)
{
    return QStringLiteral("%1.%2.20%3-%4:%5:%6")
        .arg(1 + day % 28, 2, 10, QLatin1Char('0'))
        .arg(1 + day % 12, 2, 10, QLatin1Char('0'))
        .arg(10 + day % 15, 2, 10, QLatin1Char('0'))
        .arg(second / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(second % 60 / 2 * 2, 2, 10, QLatin1Char('0'));
}

// 100,000 files in 5,000 folders, with the states, sizes and dates of a project in use.
const std::vector<FileEntry> &sampleList()
{
    static const std::vector<FileEntry> entries = [] {
        const QLocale german(QLocale::German, QLocale::Germany);
        std::vector<FileEntry> list;
        list.reserve(kEntryCount);
        for (int i = 0; i < kEntryCount; ++i) {
            FileEntry entry;
            const int folder = i % kFolderCount;
            entry.entryName = QStringLiteral("..\\ordner%1\\unterordner\\datei%2.html").arg(folder).arg(i);
            entry.state = static_cast<EntryState>(i % 10 < 7 ? 0 : i % kEntryStateCount);
            entry.statusText = statusTextOf(entry.state);
            entry.sizeText = german.toString(qlonglong(i) * 7919 % 5'000'000);
            entry.modifiedText = stamp(i % 3000, i * 37);
            if (i % 10 < 8)
                entry.sentText = entry.modifiedText;
            if (i % 10 < 6)
                entry.transferText = stamp(i % 3000 + 1, i * 41);
            list.push_back(std::move(entry));
        }
        return list;
    }();
    return entries;
}

// Times one run by itself, so that the share leaves out what the loop pauses for.
class BudgetClock
{
public:
    void start() { m_started = std::chrono::steady_clock::now(); }
    void stop() { m_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count(); }
    void report(benchmark::State &state) const
    {
        state.counters["budget_share"] =
            benchmark::Counter(m_seconds / kBudgetSeconds, benchmark::Counter::kAvgIterations);
        state.SetItemsProcessed(state.iterations() * kEntryCount);
    }

private:
    std::chrono::steady_clock::time_point m_started;
    double m_seconds = 0;
};

void BM_ListStreamWrite(benchmark::State &state)
{
    const std::vector<FileEntry> &entries = sampleList();
    BudgetClock clock;
    for (auto _ : state) {
        clock.start();
        QByteArray stream = liststream::write(entries, {});
        benchmark::DoNotOptimize(stream.data());
        clock.stop();
    }
    clock.report(state);
}
BENCHMARK(BM_ListStreamWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListStreamRead(benchmark::State &state)
{
    const QByteArray stream = liststream::write(sampleList(), {});
    BudgetClock clock;
    for (auto _ : state) {
        clock.start();
        liststream::ReadResult result = liststream::read(stream);
        if (!result.ok || result.entries.size() != size_t(kEntryCount))
            state.SkipWithError("the list did not read back");
        benchmark::DoNotOptimize(result.entries.data());
        clock.stop();
        // Freeing the list is the business of whoever replaces it, not of reading.
        state.PauseTiming();
        result = {};
        state.ResumeTiming();
    }
    clock.report(state);
    state.counters["stream_MiB"] = double(stream.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ListStreamRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
