#pragma once

#include "core/base/waithook.h"
#include "core/remote/remotelisting.h"
#include "core/transfer/extraconnection.h"
#include "core/transfer/extraconnectionthreads.h"
#include "core/transfer/folderlistingworker.h"

#include <QObject>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace loftwing {

// The extra connections of a walk, seen from the user-interface thread: starts one
// FolderListingWorker per connection on a thread of its own, keeps the folders not handed out
// yet in path order (the order the walk takes them in), gives each logged-in worker the next
// ones, and collects the listings that come back.
//
// Workers that cannot log in, or lose their connection, leave the walk; the folders they held go
// back into the queue for the other connections.
class FolderListingPool : public QObject
{
    Q_OBJECT
public:
    // Where log lines go, tagged with the connection's number ("> [2] MLSD").
    explicit FolderListingPool(std::function<void(const QString &)> writeLine, QObject *parent = nullptr);
    ~FolderListingPool() override;

    // Starts `connections` extra connections, numbered 2 and up.
    void start(const ExtraConnectionSetup &setup, const FolderReadOptions &options, int connections);
    bool started() const { return m_connections.started(); }

    void queue(const QString &folder);
    // Takes folder out of the queue for another connection; false when it is not queued.
    bool take(const QString &folder);
    // Takes the first folder of the queue; false when it is empty.
    bool takeFirst(QString &folder);
    // Handed to a worker and not yet back.
    bool isAtWorker(const QString &folder) const;
    // The listings that came back since the last call, in the order they came.
    std::vector<ListedFolder> takeListed();
    // Delivers what the workers reported, hands out folders, and waits up to waitMs for news
    // when there was none.
    void serve(int waitMs);
    // Workers logging in or logged in.
    int liveConnections() const { return m_connections.liveConnections(); }
    // Ends every extra connection at once.
    void stop() { m_connections.stop(); }
    // Ends the connections (QUIT after a normal end) and joins the threads, calling waitHook
    // meanwhile; a listing that comes back now is not needed any more.
    void finish(const WaitHook &waitHook);

private:
    void onFolderListed(int number, const ListedFolder &listed);
    void dispatch();
    // The first folder of the queue, taken out of it.
    std::optional<QString> nextFolder();

    std::set<QString> m_queue;
    std::vector<ListedFolder> m_listed;
    ExtraConnectionThreads<FolderListingWorker, QString> m_connections;
};

} // namespace loftwing
