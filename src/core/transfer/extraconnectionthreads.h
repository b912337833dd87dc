#pragma once

#include "core/base/abortflag.h"
#include "core/base/waithook.h"
#include "core/ftp/waitcontext.h"
#include "core/transfer/extraconnectionworker.h"
#include "core/transfer/sessionlog.h"

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace loftwing {

// The extra connections of a pool, seen from the user-interface thread: one Worker per connection
// on a thread of its own, whether it is logged in or has left, the Work it was handed and has not
// reported back, and the end of them all. What the work is, and in which order it goes out, is the
// pool's business: it keeps the queue, hands work out with handOut() and takes back what a
// connection held when it leaves.
//
// The workers' reports reach the pool object through queued connections; they are delivered when
// the pool's thread runs its events or calls deliverReports().
template <typename Worker, typename Work>
class ExtraConnectionThreads
{
    static_assert(std::is_base_of_v<ExtraConnectionWorker, Worker>);

public:
    struct Connection
    {
        Worker *worker = nullptr;
        QThread *thread = nullptr;
        bool loggedIn = false;
        bool retired = false;
        std::deque<Work> atWorker; // handed out, not yet back, in their order

        bool takesWork() const { return loggedIn && !retired; }
    };

    // What the pool does for its connections, all on the pool's thread.
    struct PoolHooks
    {
        // A log line, already tagged with the connection's number ("> [2] MLSD").
        std::function<void(const QString &)> writeLine;
        // Takes back what a connection that leaves still held, in the order it was handed out.
        std::function<void(const std::deque<Work> &)> handBack;
        // Hands out work; called after each login report.
        std::function<void()> dispatch;
    };

    // Makes one connection's worker; it connects the worker's own reports to the pool.
    using MakeWorker = std::function<Worker *(int number, const AbortFlag &stop, QSemaphore &news)>;

    // The reports go to pool, which outlives every connection.
    ExtraConnectionThreads(QObject &pool, PoolHooks hooks) : m_pool(pool), m_hooks(std::move(hooks)) {}
    ExtraConnectionThreads(const ExtraConnectionThreads &) = delete;
    ExtraConnectionThreads &operator=(const ExtraConnectionThreads &) = delete;

    // Starts `count` connections, numbered 2 and up, on threads named "<threadName> <number>";
    // each logs in at once.
    void start(int count, const QString &threadName, const MakeWorker &makeWorker)
    {
        m_stop.clear();
        m_connections.resize(std::size_t(std::max(count, 0)));
        for (std::size_t index = 0; index < m_connections.size(); ++index) {
            Connection &connection = m_connections[index];
            const int number = int(index) + 2;
            connection.thread = new QThread;
            connection.thread->setObjectName(threadName + u' ' + QString::number(number));
            connection.worker = makeWorker(number, m_stop, m_news);
            connection.worker->moveToThread(connection.thread);
            // Queued: the reports are handled on the pool's thread, one after the other.
            QObject::connect(connection.worker, &ExtraConnectionWorker::loginFinished, &m_pool,
                             [this](int from, bool loggedIn) { onLoginFinished(from, loggedIn); },
                             Qt::QueuedConnection);
            QObject::connect(connection.worker, &ExtraConnectionWorker::lineWritten, &m_pool,
                             [this](int from, const QString &line) {
                                 m_hooks.writeLine(sessionlog::taggedMessage(line, from));
                             },
                             Qt::QueuedConnection);
            connection.thread->start();
            Worker *worker = connection.worker;
            QMetaObject::invokeMethod(worker, [worker] { worker->start(); }, Qt::QueuedConnection);
        }
    }

    bool started() const { return !m_connections.empty(); }
    const std::vector<Connection> &connections() const { return m_connections; }

    // The connection of a report, or nullptr for a number that is not one of them.
    Connection *connectionOf(int number)
    {
        const std::size_t index = std::size_t(number - 2);
        return number >= 2 && index < m_connections.size() ? &m_connections[index] : nullptr;
    }

    // Workers logging in or logged in.
    int liveConnections() const
    {
        return int(std::count_if(m_connections.cbegin(), m_connections.cend(),
                                 [](const Connection &connection) { return !connection.retired; }));
    }

    // The worker reported its connection lost for good: it leaves, unless it left already.
    void connectionLost(Connection &connection)
    {
        if (!connection.retired)
            retire(connection, QStringLiteral("Verbindung verloren"));
    }

    // Fills each logged-in worker's backlog with what next gives (nothing: no more for now) and
    // has take run on the worker's thread for each; nothing goes out after a stop.
    void handOut(const std::function<std::optional<Work>()> &next, void (Worker::*take)(const Work &))
    {
        if (m_stop.isSet())
            return;
        for (Connection &connection : m_connections) {
            if (!connection.takesWork())
                continue;
            while (connection.atWorker.size() < kBacklog) {
                std::optional<Work> work = next();
                if (!work)
                    break;
                connection.atWorker.push_back(*work);
                Worker *worker = connection.worker;
                QMetaObject::invokeMethod(worker, [worker, take, work = std::move(*work)] { (worker->*take)(work); },
                                          Qt::QueuedConnection);
            }
        }
    }

    // Delivers what the workers reported; when that brought nothing the pool waits for
    // (resultsWaiting false), waits up to waitMs for the next report and delivers it.
    void deliverReports(int waitMs, const std::function<bool()> &resultsWaiting)
    {
        // Every report is posted before it releases the semaphore once: after the count is taken,
        // sending the posted events delivers at least the reports it stood for.
        while (m_news.tryAcquire())
            ;
        QCoreApplication::sendPostedEvents(&m_pool, QEvent::MetaCall);
        if (!resultsWaiting() && waitMs > 0 && m_news.tryAcquire(1, waitMs))
            QCoreApplication::sendPostedEvents(&m_pool, QEvent::MetaCall);
    }

    bool stopped() const { return m_stop.isSet(); }
    // Ends every request of every connection at once.
    void stop() { m_stop.set(); }

    // Ends the connections (QUIT after a normal end) and joins the threads, calling waitHook
    // meanwhile; their last reports are delivered. Returns what the workers still held, connection
    // by connection.
    std::deque<Work> finish(const WaitHook &waitHook)
    {
        // A connection still logging in has nothing left to do: its login is cut short, and then
        // every connection ends at once, without QUIT.
        for (const Connection &connection : m_connections) {
            if (!connection.loggedIn && !connection.retired)
                m_stop.set();
        }
        // Each worker first works off what it holds (at once after a stop), then ends its
        // connection and its thread; they do so side by side while this thread waits.
        for (Connection &connection : m_connections) {
            Worker *worker = connection.worker;
            QMetaObject::invokeMethod(worker, [worker] {
                worker->finish();
                QThread::currentThread()->quit();
            }, Qt::QueuedConnection);
        }
        for (Connection &connection : m_connections) {
            while (!connection.thread->wait(ftp::kWaitSliceMs)) {
                if (waitHook)
                    waitHook();
            }
        }
        QCoreApplication::sendPostedEvents(&m_pool, QEvent::MetaCall);
        while (m_news.tryAcquire())
            ;
        std::deque<Work> held;
        for (Connection &connection : m_connections) {
            held.insert(held.end(), connection.atWorker.cbegin(), connection.atWorker.cend());
            delete connection.worker;
            delete connection.thread;
        }
        m_connections.clear();
        return held;
    }

private:
    // How much work a worker holds at once: one piece it works on and one ready behind it, so that
    // it goes on while the pool's thread is busy with work of its own.
    static constexpr std::size_t kBacklog = 2;

    // The connection leaves the run: what it held goes back to the pool, and the log says how
    // many connections go on, the main connection among them.
    void retire(Connection &connection, const QString &why)
    {
        connection.retired = true;
        connection.loggedIn = false;
        m_hooks.handBack(connection.atWorker);
        connection.atWorker.clear();
        m_hooks.writeLine(QStringLiteral("+ %1: Verbindung %2 beendet, weiter mit %3 Verbindungen")
                              .arg(why)
                              .arg(connection.worker->number())
                              .arg(liveConnections() + 1));
    }

    void onLoginFinished(int number, bool loggedIn)
    {
        Connection *connection = connectionOf(number);
        if (!connection)
            return;
        if (loggedIn)
            connection->loggedIn = true;
        else if (!m_stop.isSet())
            retire(*connection, QStringLiteral("Anmeldung nicht möglich"));
        else
            connection->retired = true;
        m_hooks.dispatch();
    }

    QObject &m_pool;
    PoolHooks m_hooks;
    std::vector<Connection> m_connections;
    AbortFlag m_stop;
    QSemaphore m_news;
};

} // namespace loftwing
