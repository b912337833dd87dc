#include "core/filelist/parallelstat.h"

#include "core/base/workerthreads.h"

#include <QFile>

#include <chrono>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace loftwing {

namespace {

// Entries a worker takes at a time: few enough that both workers stay busy to the end, many
// enough that neighbours in one folder share its descriptor.
constexpr qsizetype kRunLength = 512;
// How often a caller waiting for the workers lets the window in.
constexpr std::chrono::milliseconds kBetweenInterval{15};

qsizetype runCountFor(qsizetype entryCount)
{
    return (entryCount + kRunLength - 1) / kRunLength;
}

// Appends the UTF-8 bytes of an entry's path below the root, backslashes turned into "/"
// ("..\bilder\logo.gif" gives "bilder/logo.gif"), as QFile::encodeName would spell them. A
// name with a lone surrogate (only a damaged list has one) goes through QFile::encodeName.
void appendLocalPath(std::string &out, const QString &entryName)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(entryName.constData());
    const qsizetype count = entryName.size();
    const size_t start = out.size();
    for (qsizetype i = 3; i < count; ++i) {
        char32_t point = units[i];
        if (point < 0x80) {
            out.push_back(point == u'\\' ? '/' : char(point));
        } else if (point < 0x800) {
            out.push_back(char(0xC0 | (point >> 6)));
            out.push_back(char(0x80 | (point & 0x3F)));
        } else if (!QChar::isSurrogate(point)) {
            out.push_back(char(0xE0 | (point >> 12)));
            out.push_back(char(0x80 | ((point >> 6) & 0x3F)));
            out.push_back(char(0x80 | (point & 0x3F)));
        } else if (QChar::isHighSurrogate(point) && i + 1 < count && QChar::isLowSurrogate(units[i + 1])) {
            point = QChar::surrogateToUcs4(char16_t(point), units[++i]);
            out.push_back(char(0xF0 | (point >> 18)));
            out.push_back(char(0x80 | ((point >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((point >> 6) & 0x3F)));
            out.push_back(char(0x80 | (point & 0x3F)));
        } else {
            QString relative = entryName.mid(3);
            relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
            out.resize(start);
            out += QFile::encodeName(relative).toStdString();
            return;
        }
    }
}

} // namespace

// What one thread keeps between runs: its path buffer and the open folder it asks relative to,
// kept while the next entries lie in it.
class ParallelStat::Cursor
{
public:
    ~Cursor() { close(); }

    std::string path;

    // The descriptor of the folder path (with trailing "/"); -1 when it cannot be opened.
    int open(std::string_view folder)
    {
        if (m_open && folder == m_folder)
            return m_fd;
        close();
        m_folder.assign(folder);
        m_fd = ::open(m_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        m_open = true;
        return m_fd;
    }

private:
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_open = false;
    }

    std::string m_folder;
    int m_fd = -1;
    bool m_open = false;
};

ParallelStat::ParallelStat(const QString &rootFolder, std::vector<QString> entryNames)
    : m_root(QFile::encodeName(rootFolder)),
      m_entryNames(std::move(entryNames)),
      m_facts(m_entryNames.size()),
      m_runDone(std::make_unique<std::atomic<bool>[]>(size_t(runCountFor(qsizetype(m_entryNames.size())))))
{
}

ParallelStat::~ParallelStat()
{
    stop();
    m_workers.reset();
}

void ParallelStat::start(int threadCount)
{
    m_callerCursor = std::make_unique<Cursor>();
    m_workers = std::make_unique<WorkerThreads>(threadCount > 0 ? threadCount : WorkerThreads::defaultCount(),
                                                [this](int) {
                                                    Cursor cursor;
                                                    while (gatherNextRun(cursor)) {
                                                    }
                                                });
}

bool ParallelStat::waitFor(qsizetype row, const std::function<void()> &between)
{
    const qsizetype run = row / kRunLength;
    auto lastBetween = std::chrono::steady_clock::now();
    for (;;) {
        if (m_stopped.load(std::memory_order_relaxed))
            return false;
        if (runIsDone(run))
            return true;
        // No one has begun the run yet: the runs before it are taken in order, so this thread
        // gathers the next one, which brings its own nearer.
        if (m_next.load(std::memory_order_relaxed) <= run * kRunLength) {
            gatherNextRun(*m_callerCursor);
        } else {
            std::unique_lock lock(m_mutex);
            m_runFinished.wait_until(lock, lastBetween + kBetweenInterval, [&] {
                return runIsDone(run) || m_stopped.load(std::memory_order_relaxed);
            });
        }
        if (std::chrono::steady_clock::now() - lastBetween >= kBetweenInterval) {
            if (between)
                between();
            lastBetween = std::chrono::steady_clock::now();
        }
    }
}

bool ParallelStat::run(const std::function<void()> &between, int threadCount)
{
    start(threadCount);
    for (qsizetype row = 0; row < qsizetype(m_entryNames.size()); row += kRunLength) {
        if (!waitFor(row, between))
            return false;
    }
    return true;
}

LocalFileFacts ParallelStat::factsOf(qsizetype row, const QString &entryName) const
{
    if (row >= 0 && row < qsizetype(m_entryNames.size()) && m_entryNames[size_t(row)] == entryName)
        return m_facts[size_t(row)];
    std::string path(m_root.constData(), size_t(m_root.size()));
    appendLocalPath(path, entryName);
    return LocalFileFacts::of(AT_FDCWD, path.c_str());
}

bool ParallelStat::gatherNextRun(Cursor &cursor)
{
    if (m_stopped.load(std::memory_order_relaxed))
        return false;
    const auto count = qsizetype(m_entryNames.size());
    const qsizetype first = m_next.fetch_add(kRunLength, std::memory_order_relaxed);
    if (first >= count)
        return false;
    const qsizetype last = std::min(first + kRunLength, count);
    std::string &path = cursor.path;
    for (qsizetype row = first; row < last; ++row) {
        path.assign(m_root.constData(), size_t(m_root.size()));
        appendLocalPath(path, m_entryNames[size_t(row)]);
        const size_t slash = path.rfind('/');
        const int fd = slash == std::string::npos ? -1 : cursor.open(std::string_view(path).substr(0, slash + 1));
        // Without the folder's descriptor the whole path is asked for, which fails or
        // succeeds as the plain stat of the path does.
        m_facts[size_t(row)] = fd >= 0 ? LocalFileFacts::of(fd, path.c_str() + slash + 1)
                                       : LocalFileFacts::of(AT_FDCWD, path.c_str());
    }
    m_done.fetch_add(last - first, std::memory_order_relaxed);
    {
        const std::lock_guard lock(m_mutex);
        m_runDone[size_t(first / kRunLength)].store(true, std::memory_order_release);
    }
    m_runFinished.notify_all();
    return true;
}

} // namespace loftwing
