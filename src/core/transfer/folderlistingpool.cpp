#include "core/transfer/folderlistingpool.h"

#include <algorithm>

namespace loftwing {

FolderListingPool::FolderListingPool(std::function<void(const QString &)> writeLine, QObject *parent)
    : QObject(parent),
      m_connections(*this, {std::move(writeLine),
                            [this](const std::deque<QString> &held) { m_queue.insert(held.cbegin(), held.cend()); },
                            [this] { dispatch(); }})
{
    qRegisterMetaType<loftwing::ListedFolder>();
}

FolderListingPool::~FolderListingPool()
{
    if (m_connections.started()) {
        stop();
        finish({});
    }
}

void FolderListingPool::start(const ExtraConnectionSetup &setup, const FolderReadOptions &options, int connections)
{
    m_connections.start(connections, QStringLiteral("Listing"),
                        [&](int number, const AbortFlag &stop, QSemaphore &news) {
                            auto *worker = new FolderListingWorker(number, setup, options, stop, news);
                            connect(worker, &FolderListingWorker::folderListed, this,
                                    &FolderListingPool::onFolderListed, Qt::QueuedConnection);
                            return worker;
                        });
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
    const std::optional<QString> first = nextFolder();
    if (!first)
        return false;
    folder = *first;
    return true;
}

std::optional<QString> FolderListingPool::nextFolder()
{
    if (m_queue.empty())
        return std::nullopt;
    QString folder = *m_queue.begin();
    m_queue.erase(m_queue.begin());
    return folder;
}

bool FolderListingPool::isAtWorker(const QString &folder) const
{
    const auto &connections = m_connections.connections();
    return std::any_of(connections.cbegin(), connections.cend(), [&](const auto &connection) {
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
    m_connections.deliverReports(waitMs, [this] { return !m_listed.empty(); });
    dispatch();
}

void FolderListingPool::onFolderListed(int number, const ListedFolder &listed)
{
    auto *connection = m_connections.connectionOf(number);
    if (!connection)
        return;
    auto &held = connection->atWorker;
    const auto found = std::find(held.begin(), held.end(), listed.folder);
    if (found == held.end())
        return;
    held.erase(found);
    if (m_connections.stopped())
        return;
    if (listed.connectionLost) {
        // The folder goes to another connection, with whatever else this one held.
        m_queue.insert(listed.folder);
        m_connections.connectionLost(*connection);
        dispatch();
        return;
    }
    m_listed.push_back(listed);
    dispatch();
}

void FolderListingPool::dispatch()
{
    m_connections.handOut([this] { return nextFolder(); }, &FolderListingWorker::list);
}

void FolderListingPool::finish(const WaitHook &waitHook)
{
    m_connections.finish(waitHook);
    m_queue.clear();
    m_listed.clear();
}

} // namespace loftwing
