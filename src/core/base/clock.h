#pragma once

#include <QDateTime>

#include <functional>

namespace loftwing {

// The time used for log stamps, file names and timers; tests put their own in its place.
using Clock = std::function<QDateTime()>;

} // namespace loftwing
