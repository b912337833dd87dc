#pragma once

#include <QTextStream>

#include <functional>

namespace loftwing::cli {

// Standard output and standard error as text streams (UTF-8).
QTextStream &out();
QTextStream &err();

// Called each time out() or err() is asked for, before anything is written: the progress line
// takes itself off the terminal there. Empty removes it.
void setBeforeOutput(std::function<void()> hook);

} // namespace loftwing::cli
