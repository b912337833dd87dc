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

bool SessionLogBuffer::saveLogFiles(const QString &projectName, Messages &messages)
{
    if (projectName.isEmpty())
        return true;
    const QString folder = ProgramFolders::projectFolder(projectName);
    privatefiles::ensureFolder(folder);
    const QString baseName = folder + sessionlog::fileBaseName(m_clock());
    const auto write = [&messages](const QString &path, const QStringList &lines) {
        QString error;
        if (sessionlog::writeLines(path, lines, &error))
            return true;
        messages.showWarning(QStringLiteral("Die Protokolldatei ") + path
                             + QStringLiteral(" konnte nicht geschrieben werden.\n") + error);
        return false;
    };
    if (m_lines.count() > 18 && !write(baseName + QStringLiteral(".ftplog"), m_lines.lines()))
        return false;
    m_lines.clear();
    if (!m_sentFileLines.isEmpty()) {
        if (!write(baseName + QStringLiteral(".ftpsnd"), m_sentFileLines))
            return false;
        m_sentFileLines.clear();
    }
    return true;
}

} // namespace loftwing
