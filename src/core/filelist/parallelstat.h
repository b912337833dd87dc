#pragma once

#include "core/filelist/localfilefacts.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

namespace loftwing {

// Gathers the LocalFileFacts of many list entries below a root folder on worker threads; the
// calling thread works along, and every few milliseconds it leaves the work for the window.
// All of them take the entries in runs of neighbours; the files of one folder (which the list keeps together) are asked for relative to
// that folder's descriptor, so the kernel looks up only the file's own name, and every path is
// built in a buffer of its worker, without a string per file.
class ParallelStat
{
public:
    // The facts of rootFolder (ending with "/") followed by each entry's path below it
    // ("..\bilder\logo.gif" gives rootFolder + "bilder/logo.gif").
    ParallelStat(const QString &rootFolder, std::vector<QString> entryNames);

    // Gathers on threadCount workers (WorkerThreads::defaultCount() when 0) and the calling
    // thread, which runs between about every 15 ms; between may call stop(). Returns false when
    // stopped: the facts are then incomplete.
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
    // Takes runs of entries until none is left (true) or the deadline has passed (false).
    bool work(Cursor &cursor, const std::chrono::steady_clock::time_point *deadline);

    QByteArray m_root;
    std::vector<QString> m_entryNames;
    std::vector<LocalFileFacts> m_facts;
    std::atomic<qsizetype> m_next = 0;
    std::atomic<qsizetype> m_done = 0;
    std::atomic<bool> m_stopped = false;
};

} // namespace loftwing
