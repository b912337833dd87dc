#include "core/transfer/transferprogress.h"

#include "core/base/statusdisplay.h"
#include "core/projects/loadedproject.h"

#include <QLocale>
#include <QTimer>

#include <cmath>
#include <cstdlib>

namespace loftwing {

RemainingTimeEstimator::RemainingTimeEstimator(std::function<QDateTime()> clock, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &RemainingTimeEstimator::tick);
}

void RemainingTimeEstimator::setInterval(int milliseconds)
{
    m_interval = milliseconds;
    restartTimer();
}

void RemainingTimeEstimator::setEnabled(bool enabled)
{
    m_enabled = enabled;
    m_start = enabled ? m_clock() : QDateTime();
    restartTimer();
}

void RemainingTimeEstimator::restartTimer()
{
    m_timer->stop();
    if (m_enabled && m_interval > 0)
        m_timer->start(m_interval);
}

void RemainingTimeEstimator::tick()
{
    if (!m_start.isValid())
        return;
    const qint64 elapsed = m_start.msecsTo(m_clock());
    if (showElapsed)
        showElapsed(elapsed);
    const qint64 current = currentCount ? currentCount() : 0;
    const qint64 total = totalCount ? totalCount() : 0;
    // In floating point: total × elapsed overflows 64 bits for files of some gigabytes.
    const qint64 estimated =
        current != 0 ? static_cast<qint64>(static_cast<double>(total) * static_cast<double>(elapsed) / current) : 0;
    if (showEstimatedTotal)
        showEstimatedTotal(estimated);
}

TransferProgress::TransferProgress(StatusDisplay &status, const LoadedProject &project, const Clock &clock,
                                   QObject *parent)
    : QObject(parent), m_status(status), m_project(project), m_clock(clock)
{
}

void TransferProgress::startEstimate()
{
    if (!m_estimator) {
        m_estimator = new RemainingTimeEstimator(m_clock, this);
        m_estimator->setObjectName(QStringLiteral("msEstTimer1"));
        m_estimator->setInterval(1000);
        m_estimator->currentCount = [this] { return currentBytes; };
        m_estimator->totalCount = [this] { return totalBytes; };
        m_estimator->showElapsed = [this](qint64 elapsed) { m_elapsedMs = elapsed; };
        m_estimator->showEstimatedTotal = [this](qint64 estimated) {
            emit remainingTimeShown(clockText(estimated - m_elapsedMs));
        };
    }
    currentBytes = 0;
    m_estimator->setEnabled(true);
}

void TransferProgress::clearProgress()
{
    if (m_estimator)
        m_estimator->setEnabled(false);
    m_status.showStatus(QString());
    totalBytes = 0;
    currentBytes = 0;
    m_elapsedMs = 0;
    m_status.setProgress(0, false);
    const int limit = m_project.config.bandLimit;
    emit indicatorsReset(m_project.config.hasBandLimit() ? limit : 0);
}

void TransferProgress::onBytesMoved(qint64 currentCount)
{
    if (totalBytes <= 0)
        return;
    currentBytes += currentCount;
    const int percent = static_cast<int>(std::lround(static_cast<double>(currentBytes) * 100.0 / totalBytes));
    m_status.setProgress(percent, true);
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
