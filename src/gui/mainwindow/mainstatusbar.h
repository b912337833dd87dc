#pragma once

#include <QStatusBar>

class QLabel;
class QProgressBar;

namespace loftwing {

// The main window's status bar with its eight panels: 0 status texts and hints, 1 number of
// tasks, 2 expected remaining time, 3 throughput, 4 bandwidth-limit icon, 5 SSL icon, 6 time
// connected, 7 progress bar.
class MainStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    enum Panel { Status = 0, Tasks, RemainingTime, Throughput, BandwidthLimit, Ssl, ConnectedTime, Progress };

    explicit MainStatusBar(QWidget *parent = nullptr);

    void setPanelText(Panel panel, const QString &text);
    QString panelText(Panel panel) const;
    QProgressBar *progressBar() const { return m_progress; }
    // Clears the progress display: counters and times back to their designed texts.
    void clearProgress();
    // The bandwidth panel: the limit icon with "Band Limit <kb> kb" while a limit of 3 KB/s or
    // more is in force, else no icon and "Kein Band Limit".
    void showBandLimit(int kilobytesPerSecond);
    // The SSL panel: the icon with the given hint, or no icon and "SSL NICHT AKTIV".
    void showSsl(bool active, const QString &hint = QString());
    bool bandLimitShown() const { return m_bandLimitShown; }
    bool sslShown() const { return m_sslShown; }

private:
    QLabel *addPanel(const QString &objectName, const QString &text, int width, const QString &hint,
                     bool stretch = false);

    QLabel *m_panels[7] = {};
    QProgressBar *m_progress = nullptr;
    bool m_bandLimitShown = false;
    bool m_sslShown = false;
};

} // namespace loftwing
