#pragma once

#include <QTextStream>

namespace loftwing::cli {

// Standard output and standard error as text streams (UTF-8).
QTextStream &out();
QTextStream &err();

} // namespace loftwing::cli
