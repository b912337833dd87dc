#include "support/corerig.h"

namespace loftwing::test {

void CountingBusyState::beginBusy()
{
    if (m_depth++ == 0)
        ++m_stretches;
}

void CountingBusyState::endBusy()
{
    if (m_depth > 0)
        --m_depth;
}

void RecordingStatusDisplay::showStatus(const QString &text, bool toLog)
{
    m_texts.append(text);
    if (toLog)
        m_log.writeToLog(QLatin1Char('&') + text);
}

void RecordingStatusDisplay::setProgress(int percent, bool percentVisible)
{
    m_progress.append({percent, percentVisible});
}

QList<int> RecordingStatusDisplay::visiblePercents() const
{
    QList<int> result;
    for (const Progress &step : m_progress) {
        if (step.percentVisible)
            result.append(step.percent);
    }
    return result;
}

void RecordingStatusDisplay::clear()
{
    m_texts.clear();
    m_progress.clear();
}

CoreRig::CoreRig() : CoreRig(QString())
{
}

CoreRig::CoreRig(const QString &settingsFile)
    : m_settings(settingsFile.isEmpty() ? m_folder.filePath(QStringLiteral("s.reg")) : settingsFile)
{
    m_listPresentation.setShownCheck([this] { return mode == WindowMode::FileList; });
    m_sounds.setLogMutedCheck([this] { return m_log.isMuted(); });
}

ListUpdateContext CoreRig::listUpdateContext()
{
    return {m_fileList, m_listPresentation, m_project, m_runControl, m_busy, m_status, m_contentDigests};
}

TransferContext CoreRig::transferContext()
{
    return {m_project, m_settings, m_runControl, m_busy, m_log, m_status, clock, [this] { return mode; }};
}

} // namespace loftwing::test
