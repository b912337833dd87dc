#include "core/transfer/sessionlogbuffer.h"

#include "core/base/messages.h"
#include "core/base/privatefiles.h"
#include "core/base/programfolders.h"
#include "core/transfer/sessionlog.h"

#include <utility>

namespace loftwing {

SessionLogBuffer::SessionLogBuffer(const Clock &clock, std::function<bool()> fileListShown,
                                   std::function<void()> errorLogged)
    : m_clock(clock), m_fileListShown(std::move(fileListShown)), m_errorLogged(std::move(errorLogged))
{
}

void SessionLogBuffer::writeToLog(const QString &message)
{
    if (message.isEmpty() || m_muted)
        return;
    m_lines.append(sessionlog::format(message, m_clock().time(), !m_fileListShown || m_fileListShown()));
    if (!message.startsWith(QLatin1Char('!')))
        return;
    if (m_firstError.isEmpty())
        m_firstError = message;
    if (m_errorLogged)
        m_errorLogged();
}

void SessionLogBuffer::dropUnstampedLines()
{
    m_lines.removeIf([](const QString &line) { return !sessionlog::isStamped(line); });
}

bool SessionLogBuffer::writeFile(const QString &path, const QStringList &lines, Messages &messages)
{
    QString error;
    if (sessionlog::writeLines(path, lines, &error))
        return true;
    messages.showWarning(QStringLiteral("Die Protokolldatei ") + path
                         + QStringLiteral(" konnte nicht geschrieben werden.\n") + error);
    return false;
}

QString SessionLogBuffer::sessionBaseName(const QString &projectName)
{
    if (m_sessionBaseName.isEmpty() || m_sessionProject != projectName) {
        const QString folder = ProgramFolders::projectFolder(projectName);
        privatefiles::ensureFolder(folder);
        m_sessionProject = projectName;
        m_sessionBaseName = folder + sessionlog::fileBaseName(m_clock());
        m_logSavedEarly = false;
    }
    return m_sessionBaseName;
}

bool SessionLogBuffer::saveLogFiles(const QString &projectName, Messages &messages)
{
    if (projectName.isEmpty())
        return true;
    const QString baseName = sessionBaseName(projectName);
    // A log the log manager has shown already is brought up to date, however short it is.
    const bool logWanted = m_lines.count() > 18 || (m_logSavedEarly && !m_lines.isEmpty());
    if (logWanted && !writeFile(baseName + QStringLiteral(".ftplog"), m_lines.lines(), messages))
        return false;
    m_lines.clear();
    if (!m_sentFileLines.isEmpty()) {
        if (!writeFile(baseName + QStringLiteral(".ftpsnd"), m_sentFileLines, messages))
            return false;
        m_sentFileLines.clear();
    }
    // The next session gets files of its own.
    m_sessionBaseName.clear();
    m_sessionProject.clear();
    m_logSavedEarly = false;
    return true;
}

bool SessionLogBuffer::saveSessionSoFar(const QString &projectName, Messages &messages)
{
    if (projectName.isEmpty())
        return true;
    const QString baseName = sessionBaseName(projectName);
    if (!m_lines.isEmpty()) {
        if (!writeFile(baseName + QStringLiteral(".ftplog"), m_lines.lines(), messages))
            return false;
        m_logSavedEarly = true;
    }
    return m_sentFileLines.isEmpty() || writeFile(baseName + QStringLiteral(".ftpsnd"), m_sentFileLines, messages);
}

} // namespace loftwing
