/*
 * Runs a fixed set of worker threads and counts m_running down under m_mutex as each job returns;
 * the last job to finish wakes m_done, and waitResponsively and finished both read that count. The
 * destructor joins every thread, so the object outlives the lambdas that capture this.
 */
#include "core/base/workerthreads.h"

#include <algorithm>
#include <chrono>

namespace loftwing {

int WorkerThreads::defaultCount()
{
    // hardware_concurrency may report 0 when the count is unknown; the clamp then gives 2.
    return std::clamp(int(std::thread::hardware_concurrency()), 2, 4);
}

WorkerThreads::WorkerThreads(int count, std::function<void(int index)> job) : m_running(std::max(count, 1))
{
    // m_running is set before any thread starts, so a job that ends at once cannot signal
    // completion early.
    const int threads = m_running;
    m_threads.reserve(size_t(threads));
    for (int index = 0; index < threads; ++index) {
        m_threads.emplace_back([this, job, index] {
            job(index);
            const std::lock_guard lock(m_mutex);
            if (--m_running == 0)
                m_done.notify_all();
        });
    }
}

WorkerThreads::~WorkerThreads()
{
    for (std::thread &thread : m_threads)
        thread.join();
}

void WorkerThreads::waitResponsively(const std::function<void()> &between, int intervalMs)
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // The lock is released before between runs, so workers can decrement m_running in the
            // meantime.
            if (m_done.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return m_running == 0; }))
                return;
        }
        if (between)
            between();
    }
}

bool WorkerThreads::finished() const
{
    const std::lock_guard lock(m_mutex);
    return m_running == 0;
}

} // namespace loftwing
