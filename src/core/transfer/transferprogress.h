#pragma once

#include "core/base/clock.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

namespace loftwing {

class StatusDisplay;
struct LoadedProject;

// The remaining-time estimator: while enabled it ticks every Interval milliseconds, asks for the
// bytes done and the bytes of the whole batch and reports the elapsed time and the estimated
// total time (total × elapsed / done; 0 while nothing is done).
class RemainingTimeEstimator : public QObject
{
    Q_OBJECT
public:
    explicit RemainingTimeEstimator(std::function<QDateTime()> clock, QObject *parent = nullptr);

    int interval() const { return m_interval; }
    void setInterval(int milliseconds);
    bool isEnabled() const { return m_enabled; }
    // Enabling records the start; disabling forgets it.
    void setEnabled(bool enabled);

    std::function<qint64()> currentCount;
    std::function<qint64()> totalCount;
    std::function<void(qint64 elapsedMs)> showElapsed;
    std::function<void(qint64 estimatedTotalMs)> showEstimatedTotal;

    // One tick, as the timer runs it; tests call it with their own clock.
    void tick();

private:
    void restartTimer();

    std::function<QDateTime()> m_clock;
    QTimer *m_timer = nullptr;
    int m_interval = 1000;
    bool m_enabled = false;
    QDateTime m_start;
};

// The progress of the running transfer batch as the status bar shows it: the bytes of the batch
// and those moved so far, the percentage, the remaining time, and the reset at the end of each
// batch. The counts are 64-bit; the runner sets totalBytes before it starts the estimate.
class TransferProgress : public QObject
{
    Q_OBJECT
public:
    // The status line and progress bar it moves, the project whose band limit the indicators
    // show, and the clock the estimate runs on.
    TransferProgress(StatusDisplay &status, const LoadedProject &project, const Clock &clock,
                     QObject *parent = nullptr);

    qint64 totalBytes = 0;
    qint64 currentBytes = 0;

    // Creates the estimator on first use, sets currentBytes to 0 and starts it.
    void startEstimate();
    // End of a batch: estimator stopped, counts and percentage back to 0, status hint cleared,
    // bandwidth and SSL indicators reset (the limit icon stays when the project has one).
    void clearProgress();
    // Progress event of the FTP client: bytes moved since the last event.
    void onBytesMoved(qint64 currentCount);

    RemainingTimeEstimator *estimator() const { return m_estimator; }

    // "hh:mm:ss" of a duration, hours wrapping at 24; negative durations count as their amount.
    static QString clockText(qint64 milliseconds);
    // Bytes of one second: "0", "1023", "1,50 kb", "2,00 mb", "1,00 gb" (locale's separator).
    static QString rateText(qint64 bytes);

signals:
    // Panel 2: the remaining time; empty when cleared.
    void remainingTimeShown(const QString &text);
    // The indicators go back to their idle look: bandLimitKb is the project's limit in KB/s when
    // it is in force (3 or more), else 0; the SSL icon goes away; throughput and remaining time
    // are emptied.
    void indicatorsReset(int bandLimitKb);

private:
    StatusDisplay &m_status;
    const LoadedProject &m_project;
    const Clock &m_clock;
    RemainingTimeEstimator *m_estimator = nullptr;
    qint64 m_elapsedMs = 0;
};

} // namespace loftwing
