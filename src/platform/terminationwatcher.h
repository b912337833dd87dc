#pragma once

#include <QObject>

class QSocketNotifier;

namespace loftwing {

// Turns SIGTERM, SIGHUP and SIGINT (log-out, "kill", Ctrl+C in a terminal) into a Qt signal on
// the main thread, so the program can stop its work and close as if the user had closed it,
// keeping the file list and the logs. One instance per process.
class TerminationWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    ~TerminationWatcher() override;

signals:
    void terminationRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace loftwing
