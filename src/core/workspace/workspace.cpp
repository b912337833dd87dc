#include "core/workspace/workspace.h"

#include "core/base/messages.h"
#include "core/base/privatefiles.h"
#include "core/base/programfolders.h"
#include "core/transfer/sessionlog.h"


namespace loftwing {

Workspace::Workspace(SettingsStore &settings, QObject *parent) : QObject(parent), m_settings(settings)
{
    m_sounds.setLogMutedCheck([this] { return m_logMuted; });
    m_listPresentation.setShownCheck([this] { return isFileListMode(); });
}

void Workspace::setMode(WindowMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
}

void Workspace::beginBusy()
{
    if (m_busyDepth++ == 0)
        emit busyChanged(true);
}

void Workspace::endBusy()
{
    if (m_busyDepth == 0)
        return;
    if (--m_busyDepth == 0)
        emit busyChanged(false);
}

bool Workspace::actionMayRun(ActionTag tag) const
{
    return loftwing::actionMayRun(tag, m_mode, isBusy());
}

void Workspace::setProgress(int percent, bool percentVisible)
{
    emit progressChanged(percent, percentVisible);
}

void Workspace::writeToLog(const QString &message)
{
    if (message.isEmpty() || m_logMuted)
        return;
    m_logBuffer.append(sessionlog::format(message, clock().time(), isFileListMode()));
    if (message.startsWith(QLatin1Char('!')))
        emit logPanelRequested();
}

void Workspace::dropUnstampedLines()
{
    m_logBuffer.removeIf([](const QString &line) { return !sessionlog::isStamped(line); });
}

bool Workspace::saveLogFiles(Messages &messages)
{
    if (m_project.name.isEmpty())
        return true;
    const QString folder = ProgramFolders::projectFolder(m_project.name);
    privatefiles::ensureFolder(folder);
    const QString baseName = folder + sessionlog::fileBaseName(clock());
    const auto write = [&messages](const QString &path, const QStringList &lines) {
        QString error;
        if (sessionlog::writeLines(path, lines, &error))
            return true;
        messages.showWarning(QStringLiteral("Die Protokolldatei ") + path
                             + QStringLiteral(" konnte nicht geschrieben werden.\n") + error);
        return false;
    };
    if (m_logBuffer.count() > 18 && !write(baseName + QStringLiteral(".ftplog"), m_logBuffer.lines()))
        return false;
    m_logBuffer.clear();
    if (!m_sentFileLines.isEmpty()) {
        if (!write(baseName + QStringLiteral(".ftpsnd"), m_sentFileLines))
            return false;
        m_sentFileLines.clear();
    }
    return true;
}

void Workspace::showStatus(const QString &text, bool toLog)
{
    emit statusShown(text);
    if (toLog)
        writeToLog(QLatin1Char('&') + text);
}

} // namespace loftwing
