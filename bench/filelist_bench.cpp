// The file list of a large project: 100,000 files in 5,000 folders, generated once per run in a
// temporary folder (small files with set modification times). Every benchmark reports
// "budget_share", the part of its budget one run takes (0.25: a quarter):
//   load "Dateien.zip" (archive, stream, list)   0.5 s
//   save (stream, archive)                       1 s
//   new-file search on an empty list             1 s
//   change check of the full list                1 s
//   sorting by name or by modification time      0.2 s
//   resident memory the loaded list keeps        40 MB, and adds while loading 45 MB
// The search also runs "find ROOT -type f" on the same tree; "per_find" is the search's time
// divided by find's ("per_find_cpu" the same in CPU time). find only reads the folders, while
// the search needs every file's size and time, so "per_find_stat" compares with a find that
// asks for those as well: one folder read per folder and one stat per file, the floor of a
// walk on one thread. The change check reports "per_find_stat" as well; both must stay at or
// below 1.

#include "core/base/messages.h"
#include "core/base/settingsstore.h"
#include "core/base/textforms.h"
#include "core/filelist/changecheck.h"
#include "core/filelist/filelist.h"
#include "core/filelist/listsorting.h"
#include "core/filelist/liststream.h"
#include "core/filelist/newfilesearch.h"
#include "core/filelist/sentcontenttracker.h"
#include "core/projects/projectcontainer.h"
#include "core/workspace/storedfilelist.h"
#include "core/workspace/workspace.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace loftwing;

namespace {

constexpr int kFileCount = 100'000;
constexpr int kTopFolders = 1'000;
constexpr int kFoldersPerTop = 5; // the top folder itself and "unterordner1" to "unterordner4"
constexpr int kFolderCount = kTopFolders * kFoldersPerTop;
constexpr int kFilesPerFolder = kFileCount / kFolderCount;
static_assert(kFilesPerFolder * kFolderCount == kFileCount);

const QString kProjectName = QStringLiteral("Benchmark");

// Answers every box with its default button; nothing is shown.
class SilentPresenter : public MessagePresenter
{
public:
    int showMessageBox(const QString &, MessageKind, MessageButtons buttons, int) override
    {
        if (messagebox::orderedButtons(buttons).size() < 2)
            return MessageResult::Ok;
        return messagebox::buttonResult(messagebox::defaultButton(buttons));
    }
};

// The relative path of file i: "ordner0123/unterordner4/datei61742.html".
std::string relativeFilePath(int i)
{
    static const char *const extensions[] = {"html", "html", "css", "gif", "jpg", "js", "png"};
    const int folder = i / kFilesPerFolder;
    const int sub = folder % kFoldersPerTop;
    char path[80];
    if (sub == 0)
        std::snprintf(path, sizeof path, "ordner%04d/datei%05d.%s", folder / kFoldersPerTop, i, extensions[i % 7]);
    else
        std::snprintf(path, sizeof path, "ordner%04d/unterordner%d/datei%05d.%s", folder / kFoldersPerTop, sub, i,
                      extensions[i % 7]);
    return path;
}

// Modification times spread over about nine years from March 2015.
constexpr time_t kFirstTime = 1'425'168'000;
time_t modificationTimeOf(int i)
{
    return kFirstTime + time_t(i) * 104'729 % 290'000'000;
}

// Writes the tree below root (with trailing "/"); false on the first failure.
bool generateTree(const std::string &root)
{
    const std::string content(1500, 'x');
    for (int top = 0; top < kTopFolders; ++top) {
        char folder[80];
        std::snprintf(folder, sizeof folder, "%sordner%04d", root.c_str(), top);
        if (::mkdir(folder, 0755) != 0)
            return false;
        for (int sub = 1; sub < kFoldersPerTop; ++sub) {
            const std::string subfolder = std::string(folder) + "/unterordner" + std::to_string(sub);
            if (::mkdir(subfolder.c_str(), 0755) != 0)
                return false;
        }
    }
    // Sizes from 1 to 1,500 bytes.
    for (int i = 0; i < kFileCount; ++i) {
        const std::string path = root + relativeFilePath(i);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const size_t size = 1 + size_t(i) * 7919 % content.size();
        const time_t modified = modificationTimeOf(i);
        const struct timespec times[2] = {{modified, 0}, {modified, 0}};
        const bool written = ::write(fd, content.data(), size) == ssize_t(size) && ::futimens(fd, times) == 0;
        if (::close(fd) != 0 || !written)
            return false;
    }
    return true;
}

// The generated site, a workspace with a project whose root it is, and the project's stored
// list as it looks in use.
struct Site
{
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/loftwing-bench-XXXXXX")};
    QString root;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<Workspace> workspace;
    SilentPresenter presenter;
    Messages messages{presenter};
    std::unique_ptr<ChangeCheck> check;
    std::unique_ptr<NewFileSearch> search;
    // The list as stored: mostly sent, some changed since, some ignored, a few files deleted
    // locally and a few renamed in letter case, in the order the search found them.
    std::vector<FileEntry> stored;
    // The same entries in a random order, for sorting.
    std::vector<FileEntry> shuffled;
    QString listFile;     // "Dateien.zip" of the stored list
    QString savedFile;    // where the save benchmark writes
    QString failure;      // why the site could not be set up; empty when it could

    Site()
    {
        if (!dir.isValid()) {
            failure = QStringLiteral("no temporary folder");
            return;
        }
        const QString base = QDir::cleanPath(dir.path()) + QLatin1Char('/');
        root = base + QStringLiteral("site/");
        listFile = base + QStringLiteral("Config/") + kProjectName + QStringLiteral("/Dateien.zip");
        savedFile = base + QStringLiteral("Config/Gespeichert/Dateien.zip");
        if (!QDir().mkpath(root) || !generateTree(QFile::encodeName(root).toStdString())) {
            failure = QStringLiteral("the tree could not be written below ") + root;
            return;
        }
        store = std::make_unique<SettingsStore>(base + QStringLiteral("Loftwing.reg"));
        workspace = std::make_unique<Workspace>(*store);
        LoadedProject &project = workspace->project();
        project.name = kProjectName;
        project.rootFolder = root;
        project.rootFolderExists = true;
        check = std::make_unique<ChangeCheck>(workspace->listUpdateContext(), messages);
        search = std::make_unique<NewFileSearch>(workspace->listUpdateContext(), *workspace, messages, *check);

        search->searchNewFiles(false);
        stored = workspace->fileList().entries();
        workspace->fileList().reset({});
        if (stored.size() != size_t(kFileCount)) {
            failure = QStringLiteral("the search found %1 files").arg(stored.size());
            return;
        }
        const QString earlier = textforms::fileTimestamp(qint64(1'400'000'000));
        for (size_t i = 0; i < stored.size(); ++i) {
            FileEntry &entry = stored[i];
            entry.sentText = i % 50 == 7 ? earlier : entry.modifiedText;
            entry.state = i % 200 == 11 ? EntryState::Ignored : EntryState::UpToDate;
            if (i % 3 == 0)
                entry.transferText = entry.modifiedText;
            if (i % 1000 == 13) {
                entry.entryName.insert(entry.entryName.lastIndexOf(QLatin1Char('\\')) + 1, QStringLiteral("alt-"));
            } else if (i % 1000 == 513) {
                const qsizetype slash = entry.entryName.lastIndexOf(QLatin1Char('\\'));
                entry.entryName = entry.entryName.left(slash + 1) + entry.entryName.mid(slash + 1).toUpper();
            }
            entry.statusText = statusTextOf(entry.state);
        }
        QString error;
        if (!ProjectContainer::write(listFile, kProjectName, liststream::write(stored, {}), &error)) {
            failure = QStringLiteral("the list could not be stored: ") + error;
            return;
        }
        // A list in use holds the digests of its files, taken when they were sent or at the
        // first check of a list made before digests were kept: this check takes them. Files
        // written within a time step of their reading would stay "racy" and be read at every
        // check; a site in use was written long before, so the tree is given that step first.
        std::this_thread::sleep_for(std::chrono::nanoseconds(SentContentTracker::kTimeStepNs + 100'000'000));
        workspace->fileList().reset(stored);
        check->checkForChanges();
        workspace->fileList().reset({});
        shuffled = stored;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20240611));
    }

    FileList &list() { return workspace->fileList(); }
};

Site &site()
{
    static Site instance;
    return instance;
}

// False (and the benchmark skipped) when the site could not be set up.
bool siteReady(benchmark::State &state)
{
    const Site &s = site();
    if (s.failure.isEmpty())
        return true;
    state.SkipWithError(s.failure.toStdString().c_str());
    return false;
}

double processCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Times one run by itself, so that the shares leave out what the loop pauses for.
// "budget_share" is wall time; "cpu_share" is the process's CPU time (of all its threads: the
// search and the check work on several), which a busy machine inflates less.
class BudgetClock
{
public:
    explicit BudgetClock(double budgetSeconds) : m_budget(budgetSeconds) {}
    void start()
    {
        m_started = std::chrono::steady_clock::now();
        m_cpuStarted = processCpuSeconds();
    }
    void stop()
    {
        m_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
        m_cpuSeconds += processCpuSeconds() - m_cpuStarted;
    }
    double seconds() const { return m_seconds; }
    double cpuSeconds() const { return m_cpuSeconds; }
    void report(benchmark::State &state) const
    {
        state.counters["budget_share"] = benchmark::Counter(m_seconds / m_budget, benchmark::Counter::kAvgIterations);
        state.counters["cpu_share"] = benchmark::Counter(m_cpuSeconds / m_budget, benchmark::Counter::kAvgIterations);
        state.SetItemsProcessed(state.iterations() * kFileCount);
    }

private:
    double m_budget;
    std::chrono::steady_clock::time_point m_started;
    double m_cpuStarted = 0;
    double m_seconds = 0;
    double m_cpuSeconds = 0;
};

// Loads the stored list into the list the way the program does: the archive's entry read in
// pieces into the stream reader, then the list. False on failure.
bool loadList(FileList &list, const QString &file)
{
    StoredFileList stored = readStoredFileList(file, kProjectName);
    if (stored.status != ProjectContainer::Status::Ok || !stored.list.ok)
        return false;
    list.reset(std::move(stored.list.entries));
    return list.size() == kFileCount;
}

void BM_LoadList(benchmark::State &state)
{
    if (!siteReady(state))
        return;
    Site &s = site();
    BudgetClock clock(0.5);
    for (auto _ : state) {
        state.PauseTiming();
        s.list().reset({});
        state.ResumeTiming();
        clock.start();
        const bool loaded = loadList(s.list(), s.listFile);
        clock.stop();
        if (!loaded) {
            state.SkipWithError("the stored list did not load");
            break;
        }
    }
    clock.report(state);
    s.list().reset({});
}
BENCHMARK(BM_LoadList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SaveList(benchmark::State &state)
{
    if (!siteReady(state))
        return;
    Site &s = site();
    s.list().reset(s.stored);
    BudgetClock clock(1.0);
    for (auto _ : state) {
        clock.start();
        const QByteArray stream = liststream::write(s.list().entries(), s.workspace->columnWidths);
        const bool written = ProjectContainer::write(s.savedFile, kProjectName, stream);
        clock.stop();
        if (stream.isEmpty() || !written) {
            state.SkipWithError("the list was not saved");
            break;
        }
    }
    clock.report(state);
    state.counters["archive_MiB"] = double(QFileInfo(s.savedFile).size()) / (1024.0 * 1024.0);
    s.list().reset({});
}
BENCHMARK(BM_SaveList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

struct CommandTime
{
    bool ok = false;
    double seconds = 0;    // wall time
    double cpuSeconds = 0; // CPU time of the command and its children
};

// Runs a shell command and times it.
CommandTime timeCommand(const std::string &command)
{
    rusage before{};
    ::getrusage(RUSAGE_CHILDREN, &before);
    const auto started = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    CommandTime time;
    time.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    rusage after{};
    ::getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const timeval &value) { return double(value.tv_sec) + double(value.tv_usec) / 1e6; };
    time.cpuSeconds = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime)
                      - seconds(before.ru_stime);
    time.ok = status == 0;
    return time;
}

// find over the site, plain and asking every file's size and time.
std::string findCommand(const Site &s, bool withStat)
{
    const std::string root = QFile::encodeName(s.root).toStdString();
    return "find '" + root + "' -type f" + (withStat ? " -printf '%s %T@\\n'" : "") + " > /dev/null";
}

void BM_NewFileSearch(benchmark::State &state)
{
    if (!siteReady(state))
        return;
    Site &s = site();
    const std::string find = findCommand(s, false);
    const std::string findStat = findCommand(s, true);
    // Both walk a warm tree.
    timeCommand(find);
    timeCommand(findStat);
    BudgetClock clock(1.0);
    CommandTime findTotal;
    double findStatSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.list().reset({});
        s.list().totals = {};
        const CommandTime plain = timeCommand(find);
        const CommandTime withStat = timeCommand(findStat);
        if (!plain.ok || !withStat.ok) {
            state.SkipWithError("find failed");
            break;
        }
        findTotal.seconds += plain.seconds;
        findTotal.cpuSeconds += plain.cpuSeconds;
        findStatSeconds += withStat.seconds;
        state.ResumeTiming();
        clock.start();
        s.search->searchNewFiles(false);
        clock.stop();
        if (s.list().size() != kFileCount) {
            state.SkipWithError("the search did not find every file");
            break;
        }
    }
    clock.report(state);
    state.counters["find_ms"] = benchmark::Counter(findTotal.seconds * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["find_stat_ms"] = benchmark::Counter(findStatSeconds * 1000.0, benchmark::Counter::kAvgIterations);
    if (findTotal.seconds > 0)
        state.counters["per_find"] = clock.seconds() / findTotal.seconds;
    if (findTotal.cpuSeconds > 0)
        state.counters["per_find_cpu"] = clock.cpuSeconds() / findTotal.cpuSeconds;
    if (findStatSeconds > 0)
        state.counters["per_find_stat"] = clock.seconds() / findStatSeconds;
    s.list().reset({});
}
BENCHMARK(BM_NewFileSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ChangeCheck(benchmark::State &state)
{
    if (!siteReady(state))
        return;
    Site &s = site();
    const std::string findStat = findCommand(s, true);
    timeCommand(findStat);
    BudgetClock clock(1.0);
    double findStatSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.list().reset(s.stored);
        const CommandTime withStat = timeCommand(findStat);
        if (!withStat.ok) {
            state.SkipWithError("find failed");
            break;
        }
        findStatSeconds += withStat.seconds;
        state.ResumeTiming();
        clock.start();
        const bool finished = s.check->checkForChanges();
        clock.stop();
        if (!finished) {
            state.SkipWithError("the check was stopped");
            break;
        }
    }
    const ListTotals &totals = s.list().totals;
    state.counters["to_send"] = double(totals.filesToSend);
    clock.report(state);
    state.counters["find_stat_ms"] = benchmark::Counter(findStatSeconds * 1000.0, benchmark::Counter::kAvgIterations);
    if (findStatSeconds > 0)
        state.counters["per_find_stat"] = clock.seconds() / findStatSeconds;
    s.list().reset({});
}
BENCHMARK(BM_ChangeCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Gives every file of the tree its generated time plus the hours: a copy or a time zone shift.
bool shiftTimes(const std::string &root, int hours)
{
    for (int i = 0; i < kFileCount; ++i) {
        const time_t modified = modificationTimeOf(i) + time_t(hours) * 3600;
        const struct timespec times[2] = {{modified, 0}, {modified, 0}};
        if (::utimensat(AT_FDCWD, (root + relativeFilePath(i)).c_str(), times, 0) != 0)
            return false;
    }
    return true;
}

// The checks that read every file: the first one of a list without digests, and one after
// every file was touched (each is found unchanged by its digest and takes its new time). No
// budget of their own; "budget_share" compares them with the check's.
void BM_ChangeCheckReadingEveryFile(benchmark::State &state, bool touched)
{
    if (!siteReady(state))
        return;
    Site &s = site();
    const std::string root = QFile::encodeName(s.root).toStdString();
    BudgetClock clock(1.0);
    // Each round starts from the stored list and its digests: a check re-stamps both.
    const ContentDigests stored = s.workspace->contentDigests();
    int hours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.list().reset(s.stored);
        s.workspace->contentDigests() = touched ? stored : ContentDigests();
        if (touched && !shiftTimes(root, ++hours)) {
            state.SkipWithError("the times could not be set");
            break;
        }
        state.ResumeTiming();
        clock.start();
        const bool finished = s.check->checkForChanges();
        clock.stop();
        if (!finished) {
            state.SkipWithError("the check was stopped");
            break;
        }
    }
    state.counters["to_send"] = double(s.list().totals.filesToSend);
    clock.report(state);
    if (touched && !shiftTimes(root, 0))
        state.SkipWithError("the times could not be set back");
    // The digests of the stored list, read again where the times moved.
    s.workspace->contentDigests() = stored;
    s.list().reset(s.stored);
    s.check->checkForChanges();
    s.list().reset({});
}
BENCHMARK_CAPTURE(BM_ChangeCheckReadingEveryFile, without_digests, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ChangeCheckReadingEveryFile, every_file_touched, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_SortList(benchmark::State &state, listsorting::Key key)
{
    if (!siteReady(state))
        return;
    Site &s = site();
    BudgetClock clock(0.2);
    for (auto _ : state) {
        state.PauseTiming();
        s.list().reset(s.shuffled);
        state.ResumeTiming();
        clock.start();
        listsorting::sort(s.list(), key, false);
        clock.stop();
    }
    clock.report(state);
    s.list().reset({});
}
BENCHMARK_CAPTURE(BM_SortList, by_name, listsorting::ByName)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_SortList, by_modified, listsorting::ByModified)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The resident set of the process in bytes.
double residentBytes()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE));
}

// The highest resident set since the last resetPeakResident(), in bytes; 0 when unknown.
double peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024.0;
    }
    return 0;
}

void resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// What loading the list adds to the resident set: "rss_growth_MB" right after loading (with
// what reading left freed but not yet given back), "rss_kept_MB" once the allocator gave the
// free pages back, which is what the list itself holds. Before each run the allocator gives
// back what earlier benchmarks freed, so that the load cannot hide in reused memory.
// "rss_peak_MB" is the highest the resident set rose above its start at any moment of the load
// (the entries with the reader's buffer and what the list builds): the 45 MB are its budget.
void BM_ListMemory(benchmark::State &state)
{
    if (!siteReady(state))
        return;
    Site &s = site();
    s.list().reset({});
    double growth = 0;
    double kept = 0;
    double peak = 0;
    for (auto _ : state) {
        auto list = std::make_unique<FileList>();
        ::malloc_trim(0);
        const double before = residentBytes();
        resetPeakResident();
        if (!loadList(*list, s.listFile)) {
            state.SkipWithError("the stored list did not load");
            break;
        }
        growth = std::max(growth, residentBytes() - before);
        peak = std::max(peak, peakResidentBytes() - before);
        ::malloc_trim(0);
        kept = std::max(kept, residentBytes() - before);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["rss_growth_MB"] = growth / 1e6;
    state.counters["rss_kept_MB"] = kept / 1e6;
    state.counters["rss_peak_MB"] = peak / 1e6;
    state.counters["budget_share"] = std::max(peak / 45e6, kept / 40e6);

    // For information: what the content digests loaded beside the list keep ("Inhalte.dat").
    const QByteArray digestBytes = s.workspace->contentDigests().toBytes(s.stored);
    ::malloc_trim(0);
    const double beforeDigests = residentBytes();
    const ContentDigests digests = ContentDigests::fromBytes(digestBytes);
    ::malloc_trim(0);
    state.counters["digests_kept_MB"] = (residentBytes() - beforeDigests) / 1e6;
    state.counters["digests"] = double(digests.size());
}
BENCHMARK(BM_ListMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
