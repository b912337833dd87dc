#pragma once

#include <atomic>

namespace loftwing {

// Set by "Stop", by a suspend notice and on close; cleared when an operation starts. Long loops
// test it after every step and end early when it is set. The connections of a parallel upload
// test their flag on their own threads while the user-interface thread sets it: it is atomic.
class AbortFlag
{
public:
    void set() { m_set.store(true, std::memory_order_relaxed); }
    void clear() { m_set.store(false, std::memory_order_relaxed); }
    bool isSet() const { return m_set.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_set = false;
};

} // namespace loftwing
