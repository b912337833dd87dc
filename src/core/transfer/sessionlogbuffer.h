#pragma once

#include "core/base/clock.h"
#include "core/base/logbuffer.h"
#include "core/base/sessionlogbook.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace loftwing {

class Messages;

// The session log of the program: the stamped lines the log panel shows, the send list (one line
// per file sent), whether the log is muted and whether the engine's socket-level lines are wanted.
// At the end of a project's session both are saved into the project's folder.
class SessionLogBuffer : public SessionLogBook
{
public:
    // clock: the time of the stamps and of the saved files' names; the owner may replace it
    // later, it is read at each use. fileListShown: whether the file list is shown (">" lines are
    // labelled "Client  " then, "client  " in client mode); without it the list counts as shown.
    // errorLogged: called after an error ("!") message was written, so that the owner can show
    // the log.
    SessionLogBuffer(const Clock &clock, std::function<bool()> fileListShown,
                     std::function<void()> errorLogged = {});
    SessionLogBuffer(const SessionLogBuffer &) = delete;
    SessionLogBuffer &operator=(const SessionLogBuffer &) = delete;

    LogBuffer &lines() { return m_lines; }
    const LogBuffer &lines() const { return m_lines; }

    void writeToLog(const QString &message) override;
    // While muted, nothing is written to the log.
    bool isMuted() const override { return m_muted; }
    void setMuted(bool muted) override { m_muted = muted; }
    // In debug mode the FTP engine's socket-level events are written to the log too.
    bool debugLinesWanted() const override { return m_debugMode; }
    void setDebugMode(bool on) { m_debugMode = on; }
    // Removes the lines without time stamp (before a new connection).
    void dropUnstampedLines() override;
    // One line per file sent successfully; saved beside the log.
    void recordSentFile(const QString &line) override { m_sentFileLines.append(line); }
    const QStringList &sentFileLines() const { return m_sentFileLines; }
    // The first error ("!") message written since forgetFirstError, as written; empty when none.
    // The window tells with it why a run failed.
    QString firstError() const { return m_firstError; }
    void forgetFirstError() { m_firstError.clear(); }

    // Writes the log (when it has more than 18 lines, or was written before by saveSessionSoFar)
    // and the send list into the folder of the project and empties what was written; without a
    // project name nothing happens. A file that cannot be written is reported through messages
    // and its lines stay, so that the next save tries again; false then.
    bool saveLogFiles(const QString &projectName, Messages &messages);
    // Writes what the log and the send list hold so far (each when it is not empty) into the
    // folder of the project and keeps the lines, so that the log manager shows the session that
    // is still going on. Every later write of the session, this one again or saveLogFiles at its
    // end, replaces the same two files with all the session holds then: no line is lost or
    // written twice. Failures as with saveLogFiles.
    bool saveSessionSoFar(const QString &projectName, Messages &messages);

private:
    // The folder and base name of the session's files: fixed by the first write of the session.
    QString sessionBaseName(const QString &projectName);
    static bool writeFile(const QString &path, const QStringList &lines, Messages &messages);

    const Clock &m_clock;
    std::function<bool()> m_fileListShown;
    std::function<void()> m_errorLogged;
    LogBuffer m_lines;
    bool m_muted = false;
    bool m_debugMode = false;
    QStringList m_sentFileLines;
    QString m_sessionProject;
    QString m_sessionBaseName;
    bool m_logSavedEarly = false; // saveSessionSoFar wrote the log of this session
    QString m_firstError;
};

} // namespace loftwing
