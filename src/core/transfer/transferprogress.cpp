#include "core/transfer/transferprogress.h"

#include "core/shell/workspace.h"

#include <QLocale>
#include <QTimer>

#include <cmath>
#include <cstdlib>

namespace loftwing {

TmsEstTimer::TmsEstTimer(std::function<QDateTime()> clock, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &TmsEstTimer::tick);
}

void TmsEstTimer::setInterval(int milliseconds)
{
    m_interval = milliseconds;
    restartTimer();
}

void TmsEstTimer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    m_start = enabled ? m_clock() : QDateTime();
    restartTimer();
}

void TmsEstTimer::restartTimer()
{
    m_timer->stop();
    if (m_enabled && m_interval > 0)
        m_timer->start(m_interval);
}

void TmsEstTimer::tick()
{
    if (!m_start.isValid())
        return;
    const qint64 elapsed = m_start.msecsTo(m_clock());
    if (OnDisplayElapsedTime)
        OnDisplayElapsedTime(elapsed);
    const qint64 current = OnGetCurrentCount ? OnGetCurrentCount() : 0;
    const qint64 total = OnGetTotalCount ? OnGetTotalCount() : 0;
    // In floating point: total × elapsed overflows 64 bits for files of some gigabytes.
    const qint64 estimated =
        current != 0 ? static_cast<qint64>(static_cast<double>(total) * static_cast<double>(elapsed) / current) : 0;
    if (OnDisplayEstTime)
        OnDisplayEstTime(estimated);
}

TransferProgress::TransferProgress(Workspace &workspace, QObject *parent) : QObject(parent), m_workspace(workspace)
{
}

void TransferProgress::StartmsEstTimer()
{
    if (!m_estimator) {
        m_estimator = new TmsEstTimer(m_workspace.clock, this);
        m_estimator->setObjectName(QStringLiteral("msEstTimer1"));
        m_estimator->setInterval(1000);
        m_estimator->OnGetCurrentCount = [this] { return CurrentBytes; };
        m_estimator->OnGetTotalCount = [this] { return TotalBytes; };
        m_estimator->OnDisplayElapsedTime = [this](qint64 elapsed) { m_elapsedMs = elapsed; };
        m_estimator->OnDisplayEstTime = [this](qint64 estimated) {
            emit remainingTimeShown(clockText(estimated - m_elapsedMs));
        };
    }
    CurrentBytes = 0;
    m_estimator->setEnabled(true);
}

void TransferProgress::ClearProgress()
{
    if (m_estimator)
        m_estimator->setEnabled(false);
    m_workspace.ShowStatus(QString());
    TotalBytes = 0;
    CurrentBytes = 0;
    m_elapsedMs = 0;
    m_workspace.setProgress(0, false);
    const int limit = m_workspace.project().config.bandLimit;
    emit indicatorsReset(m_workspace.project().config.hasBandLimit() ? limit : 0);
}

void TransferProgress::FtpC1Progress(qint64 currentCount)
{
    if (TotalBytes <= 0)
        return;
    CurrentBytes += currentCount;
    const int percent = static_cast<int>(std::lround(static_cast<double>(CurrentBytes) * 100.0 / TotalBytes));
    m_workspace.setProgress(percent, true);
}

QString TransferProgress::clockText(qint64 milliseconds)
{
    const qint64 seconds = std::llabs(milliseconds) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg((seconds / 3600) % 24, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString TransferProgress::rateText(qint64 bytes)
{
    const QLocale locale;
    if (bytes == 0)
        return QStringLiteral("0");
    if (bytes >= 1 && bytes <= 1023)
        return QString::number(bytes);
    if (bytes >= 1024 && bytes <= 1048575)
        return locale.toString(bytes / 1024.0, 'f', 2) + QStringLiteral(" kb");
    if (bytes >= 1048576 && bytes <= 1073741823)
        return locale.toString(bytes / 1048576.0, 'f', 2) + QStringLiteral(" mb");
    return locale.toString(bytes / 1073741824.0, 'f', 2) + QStringLiteral(" gb");
}

} // namespace loftwing
