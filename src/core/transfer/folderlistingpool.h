#pragma once

#include "core/base/abortflag.h"
#include "core/base/waithook.h"
#include "core/remote/remotelisting.h"
#include "core/transfer/extraconnection.h"
#include "core/transfer/folderlistingworker.h"

#include <QObject>
#include <QSemaphore>

#include <deque>
#include <functional>
#include <set>
#include <vector>

class QThread;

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
    bool started() const { return !m_connections.empty(); }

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
    int liveConnections() const;
    // Ends every extra connection at once.
    void stop();
    // Ends the connections (QUIT after a normal end) and joins the threads, calling waitHook
    // meanwhile.
    void finish(const WaitHook &waitHook);

private:
    struct Connection
    {
        FolderListingWorker *worker = nullptr;
        QThread *thread = nullptr;
        bool loggedIn = false;
        bool retired = false;
        std::deque<QString> atWorker; // handed out, not yet back
    };

    void onLoginFinished(int number, bool loggedIn);
    void onFolderListed(int number, const ListedFolder &listed);
    void dispatch();
    void retire(Connection &connection, const QString &why);
    Connection *connectionOf(int number);

    std::function<void(const QString &)> m_writeLine;
    std::vector<Connection> m_connections;
    std::set<QString> m_queue;
    std::vector<ListedFolder> m_listed;
    AbortFlag m_stop;
    QSemaphore m_news;
};

} // namespace loftwing
