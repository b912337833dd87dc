#include "core/workspace/workspace.h"

namespace loftwing {

Workspace::Workspace(SettingsStore &settings, QObject *parent) : QObject(parent), m_settings(settings)
{
    m_sounds.setLogMutedCheck([this] { return m_sessionLog.isMuted(); });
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

void Workspace::showStatus(const QString &text, bool toLog)
{
    emit statusShown(text);
    if (toLog)
        writeToLog(QLatin1Char('&') + text);
}

} // namespace loftwing
