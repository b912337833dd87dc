#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>

namespace loftwing {

// Tells the program that the system is about to suspend, through logind's PrepareForSleep
// signal on the system bus. While it watches it holds a delay lock, so that the program can
// end its current request and save before the system sleeps; the lock is released once the
// program has reacted. Without logind it stays silent.
class SuspendWatcher : public QObject
{
    Q_OBJECT
public:
    explicit SuspendWatcher(QObject *parent = nullptr);

    bool isAvailable() const { return m_available; }
    // Lets the system go to sleep now.
    void releaseDelayLock();

signals:
    void suspendRequested();

private slots:
    void onPrepareForSleep(bool beforeSleep);

private:
    void takeDelayLock();

    bool m_available = false;
    QDBusUnixFileDescriptor m_delayLock;
};

} // namespace loftwing
