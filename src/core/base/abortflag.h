#pragma once

namespace loftwing {

// Set by "Stop", by a suspend notice and on close; cleared when an operation starts. Long loops
// test it after every step and end early when it is set.
class AbortFlag
{
public:
    void set() { m_set = true; }
    void clear() { m_set = false; }
    bool isSet() const { return m_set; }

private:
    bool m_set = false;
};

} // namespace loftwing
