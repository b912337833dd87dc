#pragma once

#include "core/transfer/extraconnection.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSemaphore;

namespace loftwing {

class AbortFlag;

// What every worker of an extra connection does, whatever its work: it lives on a thread of its
// own, where it makes its own ExtraConnection and logs in; it shares nothing with the
// user-interface thread but the stop flag and reports everything through queued signals, each
// followed by a release of the news semaphore, so that its pool can wait for news.
class ExtraConnectionWorker : public QObject
{
    Q_OBJECT
public:
    ~ExtraConnectionWorker() override;

    // The connection's number in the log (2 and up).
    int number() const { return m_number; }

    // On the worker's thread: makes the connection and logs in; reports loginFinished.
    void start();
    // On the worker's thread: QUIT after a normal end, a dropped connection after a stop; the
    // engine goes away on the thread that made it.
    virtual void finish();

signals:
    void loginFinished(int number, bool loggedIn);
    // A log line of this connection, untagged.
    void lineWritten(int number, const QString &line);

protected:
    // stop ends every request at once; news is released after every signal.
    ExtraConnectionWorker(int number, ExtraConnectionSetup setup, const AbortFlag &stop, QSemaphore &news);

    // Emits a signal, then tells the pool there is news.
    void report(const std::function<void()> &emitSignal);
    void writeLine(const QString &line);
    // Closes the connection and lets it go.
    void closeConnection();

    const AbortFlag &stopFlag() const { return m_stop; }
    ExtraConnection &connection() { return *m_connection; }

private:
    // The connection is made and its lines are passed on; what else the work needs of it is
    // set here before the login.
    virtual void prepareLogIn(ExtraConnection &) {}
    // The login is over; its outcome is reported right after.
    virtual void loginDone(bool loggedIn) = 0;

    int m_number;
    ExtraConnectionSetup m_setup;
    const AbortFlag &m_stop;
    QSemaphore &m_news;
    std::unique_ptr<ExtraConnection> m_connection;
};

} // namespace loftwing
