#pragma once

#include "core/base/logsink.h"

#include <QString>

namespace loftwing {

// The session log as the code that talks to the server sees it: besides writing lines, it can
// mute the log around requests whose lines nobody needs (the keep-alive PWD, the attribute of a
// new folder), it tells whether the engine's socket-level lines are wanted (debug mode), it drops
// the lines of an earlier connection attempt before a new one, and it records every file sent for
// the send list saved beside the log.
class SessionLogBook : public LogSink
{
public:
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool debugLinesWanted() const = 0;
    // Removes the lines without time stamp.
    virtual void dropUnstampedLines() = 0;
    virtual void recordSentFile(const QString &line) = 0;

    // Writes one line whether or not the log is muted: a line of another connection, or one
    // the muted requests must still show.
    void writeDespiteMute(const QString &line)
    {
        const bool muted = isMuted();
        setMuted(false);
        writeToLog(line);
        setMuted(muted);
    }
};

// Mutes the log for the life of the object and restores what was before.
class LogMuteGuard
{
public:
    explicit LogMuteGuard(SessionLogBook &log) : m_log(log), m_before(log.isMuted()) { m_log.setMuted(true); }
    ~LogMuteGuard() { m_log.setMuted(m_before); }
    LogMuteGuard(const LogMuteGuard &) = delete;
    LogMuteGuard &operator=(const LogMuteGuard &) = delete;

    // Writes one line although the log is muted.
    void logAnyway(const QString &line) { m_log.writeDespiteMute(line); }

private:
    SessionLogBook &m_log;
    bool m_before;
};

} // namespace loftwing
