#include "core/transfer/folderlistingpool.h"

#include "core/ftp/waitcontext.h"
#include "core/transfer/sessionlog.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace loftwing {

namespace {

// How many folders a worker holds at once: one it lists and one ready behind it, so that it
// goes on while this thread is busy with a listing of its own.
constexpr std::size_t kBacklog = 2;

} // namespace

FolderListingPool::FolderListingPool(std::function<void(const QString &)> writeLine, QObject *parent)
    : QObject(parent), m_writeLine(std::move(writeLine))
{
    qRegisterMetaType<loftwing::ListedFolder>();
}

FolderListingPool::~FolderListingPool()
{
    if (!m_connections.empty()) {
        stop();
        finish({});
    }
}

void FolderListingPool::start(const ExtraConnectionSetup &setup, const FolderReadOptions &options, int connections)
{
    m_stop.clear();
    m_connections.resize(std::size_t(std::max(connections, 0)));
    for (std::size_t index = 0; index < m_connections.size(); ++index) {
        Connection &connection = m_connections[index];
        const int number = int(index) + 2;
        connection.thread = new QThread;
        connection.thread->setObjectName(QStringLiteral("Listing %1").arg(number));
        connection.worker = new FolderListingWorker(number, setup, options, m_stop, m_news);
        connection.worker->moveToThread(connection.thread);
        // Queued: the reports are handled here, on this object's thread, one after the other.
        connect(connection.worker, &FolderListingWorker::loginFinished, this, &FolderListingPool::onLoginFinished,
                Qt::QueuedConnection);
        connect(connection.worker, &FolderListingWorker::folderListed, this, &FolderListingPool::onFolderListed,
                Qt::QueuedConnection);
        connect(connection.worker, &FolderListingWorker::lineWritten, this,
                [this](int from, const QString &line) { m_writeLine(sessionlog::taggedMessage(line, from)); },
                Qt::QueuedConnection);
        connection.thread->start();
        FolderListingWorker *worker = connection.worker;
        QMetaObject::invokeMethod(worker, [worker] { worker->start(); }, Qt::QueuedConnection);
    }
}

void FolderListingPool::queue(const QString &folder)
{
    m_queue.insert(folder);
    dispatch();
}

bool FolderListingPool::take(const QString &folder)
{
    return m_queue.erase(folder) > 0;
}

bool FolderListingPool::takeFirst(QString &folder)
{
    if (m_queue.empty())
        return false;
    folder = *m_queue.begin();
    m_queue.erase(m_queue.begin());
    return true;
}

bool FolderListingPool::isAtWorker(const QString &folder) const
{
    return std::any_of(m_connections.cbegin(), m_connections.cend(), [&](const Connection &connection) {
        return std::find(connection.atWorker.cbegin(), connection.atWorker.cend(), folder) != connection.atWorker.cend();
    });
}

std::vector<ListedFolder> FolderListingPool::takeListed()
{
    std::vector<ListedFolder> listed;
    listed.swap(m_listed);
    return listed;
}

void FolderListingPool::serve(int waitMs)
{
    // Every report is posted before it releases the semaphore once: after the count is taken,
    // sending the posted events delivers at least the reports it stood for.
    while (m_news.tryAcquire())
        ;
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (m_listed.empty() && waitMs > 0 && m_news.tryAcquire(1, waitMs))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    dispatch();
}

int FolderListingPool::liveConnections() const
{
    return int(std::count_if(m_connections.cbegin(), m_connections.cend(),
                             [](const Connection &connection) { return !connection.retired; }));
}

FolderListingPool::Connection *FolderListingPool::connectionOf(int number)
{
    const std::size_t index = std::size_t(number - 2);
    return number >= 2 && index < m_connections.size() ? &m_connections[index] : nullptr;
}

void FolderListingPool::onLoginFinished(int number, bool loggedIn)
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

void FolderListingPool::onFolderListed(int number, const ListedFolder &listed)
{
    Connection *connection = connectionOf(number);
    if (!connection)
        return;
    auto &held = connection->atWorker;
    const auto found = std::find(held.begin(), held.end(), listed.folder);
    if (found == held.end())
        return;
    held.erase(found);
    if (m_stop.isSet())
        return;
    if (listed.connectionLost) {
        // The folder goes to another connection, with whatever else this one held.
        m_queue.insert(listed.folder);
        if (!connection->retired)
            retire(*connection, QStringLiteral("Verbindung verloren"));
        dispatch();
        return;
    }
    m_listed.push_back(listed);
    dispatch();
}

void FolderListingPool::retire(Connection &connection, const QString &why)
{
    connection.retired = true;
    connection.loggedIn = false;
    m_queue.insert(connection.atWorker.cbegin(), connection.atWorker.cend());
    connection.atWorker.clear();
    m_writeLine(QStringLiteral("+ %1: Verbindung %2 beendet, weiter mit %3 Verbindungen")
                    .arg(why)
                    .arg(connection.worker->number())
                    .arg(liveConnections() + 1));
}

void FolderListingPool::dispatch()
{
    if (m_stop.isSet())
        return;
    for (Connection &connection : m_connections) {
        if (!connection.loggedIn || connection.retired)
            continue;
        while (connection.atWorker.size() < kBacklog && !m_queue.empty()) {
            const QString folder = *m_queue.begin();
            m_queue.erase(m_queue.begin());
            connection.atWorker.push_back(folder);
            FolderListingWorker *worker = connection.worker;
            QMetaObject::invokeMethod(worker, [worker, folder] { worker->list(folder); }, Qt::QueuedConnection);
        }
    }
}

void FolderListingPool::stop()
{
    m_stop.set();
}

void FolderListingPool::finish(const WaitHook &waitHook)
{
    // A connection still logging in has nothing left to do: its login is cut short, and then
    // every connection ends at once, without QUIT.
    for (const Connection &connection : m_connections) {
        if (!connection.loggedIn && !connection.retired)
            m_stop.set();
    }
    for (Connection &connection : m_connections) {
        FolderListingWorker *worker = connection.worker;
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
    // The last log lines; a listing that comes back now is not needed any more.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    while (m_news.tryAcquire())
        ;
    for (Connection &connection : m_connections) {
        delete connection.worker;
        delete connection.thread;
    }
    m_connections.clear();
    m_queue.clear();
    m_listed.clear();
}

} // namespace loftwing
