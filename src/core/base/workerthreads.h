#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace loftwing {

// A few threads that run one job each while the thread that started them stays free to keep the
// window alive: it waits in short slices and calls its own function between them (progress, the
// wait hook that processes window events, the abort flag). The destructor waits for the
// threads; a job that should end early is told so by its owner (a stop flag it tests).
class WorkerThreads
{
public:
    // How many workers the file-system work of the list uses: every core, at least two (one
    // waits for the disk while the other works) and at most four.
    static int defaultCount();

    // Starts count threads; each runs job(index) with index 0 .. count-1.
    WorkerThreads(int count, std::function<void(int index)> job);
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads &) = delete;
    WorkerThreads &operator=(const WorkerThreads &) = delete;

    // Returns when every job has returned; calls between about every intervalMs until then.
    void waitResponsively(const std::function<void()> &between, int intervalMs = 15);
    bool finished() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    int m_running = 0;
    std::vector<std::thread> m_threads;
};

} // namespace loftwing
