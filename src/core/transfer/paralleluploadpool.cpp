#include "core/transfer/paralleluploadpool.h"

#include "core/ftp/waitcontext.h"
#include "core/transfer/sessionlog.h"
#include "core/transfer/uploadworker.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace loftwing {

namespace {

// How many orders a worker holds at once: one it sends and one ready behind it, so that it
// goes on while this thread is busy with a file of its own.
constexpr std::size_t kBacklog = 2;

} // namespace

ParallelUploadPool::ParallelUploadPool(std::function<void(const QString &)> writeLine,
                                       std::function<void(qint64)> bytesMoved, QObject *parent)
    : QObject(parent), m_writeLine(std::move(writeLine)), m_bytesMoved(std::move(bytesMoved))
{
    qRegisterMetaType<loftwing::UploadOutcome>();
}

ParallelUploadPool::~ParallelUploadPool()
{
    if (!m_connections.empty()) {
        stop();
        finish({});
    }
}

void ParallelUploadPool::start(const ExtraConnectionSetup &setup, int connections, std::deque<UploadOrder> orders)
{
    m_stop.clear();
    m_queue = std::move(orders);
    m_finished.clear();
    m_connections.resize(std::size_t(std::max(connections, 0)));
    for (std::size_t index = 0; index < m_connections.size(); ++index) {
        Connection &connection = m_connections[index];
        const int number = int(index) + 2;
        connection.thread = new QThread;
        connection.thread->setObjectName(QStringLiteral("Upload %1").arg(number));
        connection.worker = new UploadWorker(number, setup, m_stop, m_news);
        connection.worker->moveToThread(connection.thread);
        // Queued: the reports are handled here, on this object's thread, one after the other.
        connect(connection.worker, &UploadWorker::loginFinished, this, &ParallelUploadPool::onLoginFinished,
                Qt::QueuedConnection);
        connect(connection.worker, &UploadWorker::orderFinished, this, &ParallelUploadPool::onOrderFinished,
                Qt::QueuedConnection);
        connect(connection.worker, &UploadWorker::lineWritten, this,
                [this](int from, const QString &line) { m_writeLine(sessionlog::taggedMessage(line, from)); },
                Qt::QueuedConnection);
        connect(connection.worker, &UploadWorker::bytesMoved, this, [this](qint64 bytes) { m_bytesMoved(bytes); },
                Qt::QueuedConnection);
        connection.thread->start();
        UploadWorker *worker = connection.worker;
        QMetaObject::invokeMethod(worker, [worker] { worker->start(); }, Qt::QueuedConnection);
    }
}

bool ParallelUploadPool::takeOrder(UploadOrder &order)
{
    if (m_queue.empty() || !mayHandOut(m_queue.front()))
        return false;
    order = m_queue.front();
    m_queue.pop_front();
    m_mainHoldsOtherFile = !order.page;
    return true;
}

void ParallelUploadPool::mainOrderFinished()
{
    m_mainHoldsOtherFile = false;
    dispatch();
}

bool ParallelUploadPool::mayHandOut(const UploadOrder &order) const
{
    if (!order.page)
        return true;
    if (m_mainHoldsOtherFile)
        return false;
    return std::none_of(m_connections.cbegin(), m_connections.cend(), [](const Connection &connection) {
        return std::any_of(connection.atWorker.cbegin(), connection.atWorker.cend(),
                           [](const UploadOrder &held) { return !held.page; });
    });
}

void ParallelUploadPool::putBack(const UploadOrder &order)
{
    m_queue.push_front(order);
}

QList<UploadOutcome> ParallelUploadPool::takeFinished()
{
    QList<UploadOutcome> finished;
    finished.swap(m_finished);
    return finished;
}

void ParallelUploadPool::serve(int waitMs)
{
    // Every report is posted before it releases the semaphore once: after the count is taken,
    // sending the posted events delivers at least the reports it stood for.
    while (m_news.tryAcquire())
        ;
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (m_finished.isEmpty() && waitMs > 0 && m_news.tryAcquire(1, waitMs))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    dispatch();
}

int ParallelUploadPool::liveConnections() const
{
    int live = 0;
    for (const Connection &connection : m_connections)
        live += connection.retired ? 0 : 1;
    return live;
}

int ParallelUploadPool::outstanding() const
{
    int orders = 0;
    for (const Connection &connection : m_connections)
        orders += int(connection.atWorker.size());
    return orders;
}

ParallelUploadPool::Connection *ParallelUploadPool::connectionOf(int number)
{
    const std::size_t index = std::size_t(number - 2);
    return number >= 2 && index < m_connections.size() ? &m_connections[index] : nullptr;
}

void ParallelUploadPool::onLoginFinished(int number, bool loggedIn)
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
    dispatch();
}

void ParallelUploadPool::onOrderFinished(int number, const UploadOutcome &outcome)
{
    Connection *connection = connectionOf(number);
    if (!connection)
        return;
    auto &held = connection->atWorker;
    auto found = std::find_if(held.begin(), held.end(), [&](const UploadOrder &order) { return order.id == outcome.id; });
    if (found == held.end())
        return;
    const UploadOrder order = *found;
    held.erase(found);
    if (outcome.result == UploadOutcome::Result::Returned && !m_stop.isSet()) {
        // The worker could not log in again: the order goes to another connection.
        if (!connection->retired)
            retire(*connection, QStringLiteral("Verbindung verloren"));
        m_queue.push_front(order);
        return;
    }
    m_finished.append(outcome);
    dispatch();
}

void ParallelUploadPool::retire(Connection &connection, const QString &why)
{
    connection.retired = true;
    connection.loggedIn = false;
    // What the worker holds comes back to the front of the queue, first order first.
    for (auto order = connection.atWorker.rbegin(); order != connection.atWorker.rend(); ++order)
        m_queue.push_front(*order);
    connection.atWorker.clear();
    m_writeLine(QStringLiteral("+ %1: Verbindung %2 beendet, weiter mit %3 Verbindungen")
                    .arg(why)
                    .arg(connection.worker->number())
                    .arg(liveConnections() + 1));
}

void ParallelUploadPool::dispatch()
{
    if (m_stop.isSet())
        return;
    for (Connection &connection : m_connections) {
        if (!connection.loggedIn || connection.retired)
            continue;
        while (connection.atWorker.size() < kBacklog && !m_queue.empty() && mayHandOut(m_queue.front())) {
            const UploadOrder order = m_queue.front();
            m_queue.pop_front();
            connection.atWorker.push_back(order);
            UploadWorker *worker = connection.worker;
            QMetaObject::invokeMethod(worker, [worker, order] { worker->send(order); }, Qt::QueuedConnection);
        }
    }
}

void ParallelUploadPool::stop()
{
    m_stop.set();
}

std::deque<UploadOrder> ParallelUploadPool::finish(const WaitHook &waitHook)
{
    // A connection still logging in has nothing left to do: its login is cut short, and then
    // every connection ends at once, without QUIT.
    for (const Connection &connection : m_connections) {
        if (!connection.loggedIn && !connection.retired)
            m_stop.set();
    }
    // Each worker first works off what it holds (at once after a stop), then ends its connection
    // and its thread; they do so side by side while this thread waits.
    for (Connection &connection : m_connections) {
        UploadWorker *worker = connection.worker;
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
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    while (m_news.tryAcquire())
        ;
    for (Connection &connection : m_connections) {
        // Orders a stopped worker handed back count as not tried.
        for (const UploadOrder &order : connection.atWorker)
            m_queue.push_back(order);
        delete connection.worker;
        delete connection.thread;
    }
    m_connections.clear();
    std::deque<UploadOrder> left;
    left.swap(m_queue);
    return left;
}

} // namespace loftwing
