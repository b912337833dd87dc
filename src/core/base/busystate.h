#pragma once

namespace loftwing {

// The program is busy while any long operation runs; actions that must not interrupt one are
// refused meanwhile. Operations mark their run with BusyGuard; others only ask.
class BusyState
{
public:
    virtual ~BusyState() = default;

    // Every beginBusy is paired with an endBusy; the state is busy while any pair is open.
    virtual void beginBusy() = 0;
    virtual void endBusy() = 0;
    virtual bool isBusy() const = 0;
};

} // namespace loftwing
