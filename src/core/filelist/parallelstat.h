#pragma once

#include "core/filelist/localfilefacts.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace loftwing {

class WorkerThreads;

// Gathers the LocalFileFacts of many list entries below a root folder on worker threads, ahead
// of a caller that takes them in order and decides about each entry meanwhile; when the caller
// catches up with the workers, it gathers the next entries itself. All of them take the entries
// in runs of neighbours; the files of one folder (which the list keeps together) are asked for
// relative to that folder's descriptor, so the kernel looks up only the file's own name, and
// every path is built in a buffer of its thread, without a string per file.
class ParallelStat
{
public:
    // The facts of rootFolder (ending with "/") followed by each entry's path below it
    // ("..\bilder\logo.gif" gives rootFolder + "bilder/logo.gif").
    ParallelStat(const QString &rootFolder, std::vector<QString> entryNames);
    // Stops the workers and waits for them.
    ~ParallelStat();
    ParallelStat(const ParallelStat &) = delete;
    ParallelStat &operator=(const ParallelStat &) = delete;

    // Starts gathering on threadCount workers (WorkerThreads::defaultCount() when 0).
    void start(int threadCount = 0);
    // Returns once the facts of row are gathered; gathers on the calling thread while no worker
    // has begun them, and calls between about every 15 ms while it waits for one that has. False
    // when stopped: the facts are then incomplete.
    bool waitFor(qsizetype row, const std::function<void()> &between);
    // start(), then waitFor() every entry.
    bool run(const std::function<void()> &between, int threadCount = 0);
    // Ends the workers after their current run of entries (from any thread).
    void stop() { m_stopped.store(true, std::memory_order_relaxed); }
    // How many entries are done (from any thread; for progress).
    qsizetype done() const { return m_done.load(std::memory_order_relaxed); }

    const std::vector<QString> &entryNames() const { return m_entryNames; }
    // One per entry name, in the same order.
    const std::vector<LocalFileFacts> &facts() const { return m_facts; }
    // The facts gathered for row when entryName is the name they were gathered for; else (the
    // list changed meanwhile) the facts of entryName's file, asked now.
    LocalFileFacts factsOf(qsizetype row, const QString &entryName) const;

private:
    class Cursor;
    // Takes the next run of entries and gathers it; false when none is left or stopped.
    bool gatherNextRun(Cursor &cursor);
    bool runIsDone(qsizetype run) const { return m_runDone[size_t(run)].load(std::memory_order_acquire); }

    QByteArray m_root;
    std::vector<QString> m_entryNames;
    std::vector<LocalFileFacts> m_facts;
    // Per run of entries: its facts are all in m_facts.
    std::unique_ptr<std::atomic<bool>[]> m_runDone;
    std::atomic<qsizetype> m_next = 0;
    std::atomic<qsizetype> m_done = 0;
    std::atomic<bool> m_stopped = false;
    std::mutex m_mutex;
    std::condition_variable m_runFinished;
    std::unique_ptr<Cursor> m_callerCursor;
    std::unique_ptr<WorkerThreads> m_workers;
};

} // namespace loftwing
