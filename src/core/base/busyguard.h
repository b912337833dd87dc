#pragma once

#include "core/base/busystate.h"

namespace loftwing {

// Holds the busy state for the life of the object.
class BusyGuard
{
public:
    explicit BusyGuard(BusyState &state) : m_state(state) { m_state.beginBusy(); }
    ~BusyGuard() { m_state.endBusy(); }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    BusyState &m_state;
};

} // namespace loftwing
