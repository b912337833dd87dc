#include "core/shell/workspace.h"

#include "core/filelist/totalstexts.h"

namespace loftwing {

Workspace::Workspace(SettingsStore &settings, QObject *parent) : QObject(parent), m_settings(settings)
{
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
    m_logBuffer.append(message);
}

void Workspace::ShowStatus(const QString &text, bool toLog)
{
    emit statusShown(text);
    if (toLog)
        ToLog(QLatin1Char('&') + text);
}

} // namespace loftwing
