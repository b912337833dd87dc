#pragma once

#include <QStringList>

namespace loftwing::cli {

// Exit codes of loftwing-cli.
namespace exitcode {
inline constexpr int Success = 0;
inline constexpr int Failed = 1;           // a run ended with failed files, a check found problems
inline constexpr int NoConnection = 2;     // no connection or no login
inline constexpr int ProjectUnavailable = 3; // locked by another process or does not exist
inline constexpr int Usage = 64;           // wrong arguments
} // namespace exitcode

// Runs one command line (without the program name) and returns the exit code.
int run(const QStringList &arguments);

} // namespace loftwing::cli
