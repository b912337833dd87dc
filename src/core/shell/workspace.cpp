#include "core/shell/workspace.h"

#include "core/filelist/totalstexts.h"
#include "core/shell/programfolders.h"
#include "core/transfer/sessionlog.h"

#include <QDir>

namespace loftwing {

Workspace::Workspace(SettingsStore &settings, QObject *parent) : QObject(parent), m_settings(settings)
{
    m_sounds.setLogMutedCheck([this] { return LogMuted; });
}

void Workspace::setMode(WindowMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
}

void Workspace::BusyBegin()
{
    if (m_busyDepth++ == 0)
        emit busyChanged(true);
}

void Workspace::BusyEnd()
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

void Workspace::setListCaption(const QString &caption, bool warning)
{
    m_listHeader.caption = caption;
    m_listHeader.warning = warning;
    emit listHeaderChanged();
}

void Workspace::setListRightCaption(const QString &text)
{
    m_listHeader.rightCaption = text;
    emit listHeaderChanged();
}

void Workspace::setProgress(int percent, bool percentVisible)
{
    emit progressChanged(percent, percentVisible);
}

void Workspace::announceTotals()
{
    setListRightCaption(totalstexts::headerCaption(m_fileList.size(), m_fileList.totals.ListBytes));
    emit totalsChanged();
}

void Workspace::ToLog(const QString &message)
{
    if (message.isEmpty() || LogMuted)
        return;
    m_logBuffer.append(sessionlog::format(message, clock().time(), isFileListMode()));
    if (message.startsWith(QLatin1Char('!')))
        emit logPanelRequested();
}

void Workspace::CleanLog()
{
    m_logBuffer.removeIf([](const QString &line) { return !sessionlog::isStamped(line); });
}

bool Workspace::SaveProtokolls()
{
    if (m_project.name.isEmpty())
        return true;
    bool ok = true;
    const QString folder = ProgramFolders::ProjectFolder(m_project.name);
    QDir().mkpath(folder);
    if (m_logBuffer.count() > 18)
        ok = sessionlog::writeLines(folder + sessionlog::fileBaseName(clock()) + QStringLiteral(".ftplog"),
                                    m_logBuffer.lines());
    m_logBuffer.clear();
    if (!SendList.isEmpty()) {
        ok = sessionlog::writeLines(folder + sessionlog::fileBaseName(clock()) + QStringLiteral(".ftpsnd"), SendList)
          && ok;
        SendList.clear();
    }
    return ok;
}

void Workspace::ShowStatus(const QString &text, bool toLog)
{
    emit statusShown(text);
    if (toLog)
        ToLog(QLatin1Char('&') + text);
}

} // namespace loftwing
