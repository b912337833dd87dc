/*
 * Keeps the upload queue on this object's thread and feeds orders to worker threads through
 * ExtraConnectionThreads. Workers report back through queued signals to onOrderFinished(), and
 * each report, serve() call or mainOrderFinished() triggers dispatch() to hand out more. The main
 * connection draws from the same queue with takeOrder(). An order sits in m_queue, in a
 * connection's atWorker list, or as an outcome in m_finished. finish() returns whatever is still
 * queued or was handed back.
 */
#include "core/transfer/paralleluploadpool.h"

#include <algorithm>

namespace loftwing {

ParallelUploadPool::ParallelUploadPool(std::function<void(const QString &)> writeLine,
                                       std::function<void(qint64)> bytesMoved, QObject *parent)
    : QObject(parent),
      m_bytesMoved(std::move(bytesMoved)),
      m_connections(*this, {std::move(writeLine),
                            [this](const std::deque<UploadOrder> &held) {
                                // Back to the front of the queue, first order first.
                                m_queue.insert(m_queue.begin(), held.cbegin(), held.cend());
                            },
                            [this] { dispatch(); }})
{
    // Registering UploadOutcome lets it travel through queued connections from the worker threads.
    qRegisterMetaType<loftwing::UploadOutcome>();
}

ParallelUploadPool::~ParallelUploadPool()
{
    // Only a started pool has threads to end and join.
    if (m_connections.started()) {
        stop();
        finish({});
    }
}

void ParallelUploadPool::start(const ExtraConnectionSetup &setup, int connections, std::deque<UploadOrder> orders)
{
    m_queue = std::move(orders);
    m_finished.clear();
    m_connections.start(connections, QStringLiteral("Upload"), [&](int number, const AbortFlag &stop, QSemaphore &news) {
        auto *worker = new UploadWorker(number, setup, stop, news);
        // Queued connections make onOrderFinished and the byte counter run on this object's
        // thread, not the worker's.
        connect(worker, &UploadWorker::orderFinished, this, &ParallelUploadPool::onOrderFinished, Qt::QueuedConnection);
        connect(worker, &UploadWorker::bytesMoved, this, [this](qint64 bytes) { m_bytesMoved(bytes); },
                Qt::QueuedConnection);
        return worker;
    });
}

bool ParallelUploadPool::takeOrder(UploadOrder &order)
{
    std::optional<UploadOrder> next = nextOrder();
    if (!next)
        return false;
    order = std::move(*next);
    // While the main connection sends a file that is not a page, no page goes out; taking a page
    // leaves the flag false.
    m_mainHoldsOtherFile = !order.page;
    return true;
}

void ParallelUploadPool::mainOrderFinished()
{
    m_mainHoldsOtherFile = false;
    // Dispatch at once, since a page waiting at the front of the queue may now go out.
    dispatch();
}

bool ParallelUploadPool::mayHandOut(const UploadOrder &order) const
{
    if (!order.page)
        return true;
    if (m_mainHoldsOtherFile)
        return false;
    const auto &connections = m_connections.connections();
    // For example, with workers holding [a.css] and [], a page at the front stays queued until
    // a.css reports back.
    return std::none_of(connections.cbegin(), connections.cend(), [](const auto &connection) {
        return std::any_of(connection.atWorker.cbegin(), connection.atWorker.cend(),
                           [](const UploadOrder &held) { return !held.page; });
    });
}

std::optional<UploadOrder> ParallelUploadPool::nextOrder()
{
    // Only the front is checked, so a page that must wait also holds back every order behind it.
    if (m_queue.empty() || !mayHandOut(m_queue.front()))
        return std::nullopt;
    UploadOrder order = m_queue.front();
    m_queue.pop_front();
    return order;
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
    m_connections.deliverReports(waitMs, [this] { return !m_finished.isEmpty(); });
    dispatch();
}

int ParallelUploadPool::outstanding() const
{
    int orders = 0;
    for (const auto &connection : m_connections.connections())
        orders += int(connection.atWorker.size());
    return orders;
}

void ParallelUploadPool::onOrderFinished(int number, const UploadOutcome &outcome)
{
    auto *connection = m_connections.connectionOf(number);
    if (!connection)
        return;
    auto &held = connection->atWorker;
    auto found = std::find_if(held.begin(), held.end(), [&](const UploadOrder &order) { return order.id == outcome.id; });
    if (found == held.end())
        return;
    const UploadOrder order = *found;
    held.erase(found);
    // After stop(), a Returned outcome counts as finished rather than being queued again.
    if (outcome.result == UploadOutcome::Result::Returned && !m_connections.stopped()) {
        // The worker could not log in again: the order goes to another connection.
        m_connections.connectionLost(*connection);
        m_queue.push_front(order);
        return;
    }
    m_finished.append(outcome);
    // The order has left atWorker, so the worker can take another.
    dispatch();
}

void ParallelUploadPool::dispatch()
{
    m_connections.handOut([this] { return nextOrder(); }, &UploadWorker::send);
}

std::deque<UploadOrder> ParallelUploadPool::finish(const WaitHook &waitHook)
{
    // Orders a stopped worker handed back count as not tried.
    const std::deque<UploadOrder> held = m_connections.finish(waitHook);
    // Handed-back orders go after those still queued, and the whole queue is returned, leaving it
    // empty.
    m_queue.insert(m_queue.end(), held.cbegin(), held.cend());
    std::deque<UploadOrder> left;
    left.swap(m_queue);
    return left;
}

} // namespace loftwing
