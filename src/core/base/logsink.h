#pragma once

#include <QString>

namespace loftwing {

// Where an operation writes its lines for the session log. The program's state owner keeps the
// log; operations see only this.
class LogSink
{
public:
    virtual ~LogSink() = default;

    // Writes a message to the session log. The first character tells the kind of the line
    // ("!" an error, "&" a hint, ...).
    virtual void writeToLog(const QString &message) = 0;
};

} // namespace loftwing
