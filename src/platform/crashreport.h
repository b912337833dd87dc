#pragma once

#include <QString>

namespace loftwing {

// Appends a report of a fatal signal or an unhandled exception to a file ("execute.txt" in the
// program folder): "[" + date and time + "] " + the report, then a line break. The program then
// ends the way it would have without the report.
namespace crashreport {

void install(const QString &reportFile);

} // namespace crashreport
} // namespace loftwing
