#pragma once

#include "core/base/waithook.h"
#include "core/transfer/extraconnection.h"
#include "core/transfer/extraconnectionthreads.h"
#include "core/transfer/uploadorder.h"
#include "core/transfer/uploadworker.h"

#include <QList>
#include <QObject>

#include <deque>
#include <functional>
#include <optional>

namespace loftwing {

// The extra connections of a parallel upload, seen from the user-interface thread: starts one
// UploadWorker per connection on a thread of its own, keeps the queue of orders not handed out
// yet, gives each logged-in worker the next orders (a small backlog, so that it never waits for
// this thread), and collects what comes back. Nothing here changes the file list: the upload
// runner takes the next order for its own connection with takeOrder() and the finished ones with
// takeFinished(), and alone applies them.
//
// A page (UploadOrder::page) is handed out, to a worker or the main connection, only when no
// order that is not a page is queued before it or still under way.
//
// Workers that cannot log in (the server allows fewer connections) leave the run; their orders
// go back to the front of the queue, so no file fails for it.
class ParallelUploadPool : public QObject
{
    Q_OBJECT
public:
    // Where log lines and moved bytes go: log lines come already tagged with the connection's
    // number ("> [2] STOR a.htm").
    ParallelUploadPool(std::function<void(const QString &)> writeLine, std::function<void(qint64)> bytesMoved,
                       QObject *parent = nullptr);
    ~ParallelUploadPool() override;

    // Starts `connections` extra connections (numbered 2 and up) with the setup and queues the
    // orders in their order.
    void start(const ExtraConnectionSetup &setup, int connections, std::deque<UploadOrder> orders);
    // The next order for the main connection; false when the queue is empty or its next order
    // is a page that waits for the other files. mainOrderFinished() says when the main
    // connection is done with it.
    bool takeOrder(UploadOrder &order);
    void mainOrderFinished();
    // Puts an order back at the front of the queue (a second attempt after a folder check).
    void putBack(const UploadOrder &order);
    // The outcomes that came back since the last call, in the order they came.
    QList<UploadOutcome> takeFinished();
    // Delivers what the workers reported, hands out orders, and waits up to waitMs for news
    // when there was none.
    void serve(int waitMs);
    // Orders still queued or at a worker.
    bool hasWork() const { return !m_queue.empty() || outstanding() > 0; }
    bool hasQueuedOrders() const { return !m_queue.empty(); }
    // Workers logging in or logged in.
    int liveConnections() const { return m_connections.liveConnections(); }
    // Ends every extra connection at once; orders at the workers come back as not tried.
    void stop() { m_connections.stop(); }
    // Ends the connections (QUIT after a normal end), joins the threads, calling waitHook
    // meanwhile, and delivers their last reports; the orders still queued are returned.
    std::deque<UploadOrder> finish(const WaitHook &waitHook);

private:
    void onOrderFinished(int number, const UploadOutcome &outcome);
    void dispatch();
    // The next order for a worker, if the front of the queue may go out now.
    std::optional<UploadOrder> nextOrder();
    int outstanding() const;
    // Whether the order may go out now: not a page, or no other file is under way.
    bool mayHandOut(const UploadOrder &order) const;

    std::function<void(qint64)> m_bytesMoved;
    std::deque<UploadOrder> m_queue;
    QList<UploadOutcome> m_finished;
    bool m_mainHoldsOtherFile = false; // the main connection sends an order that is not a page
    ExtraConnectionThreads<UploadWorker, UploadOrder> m_connections;
};

} // namespace loftwing
