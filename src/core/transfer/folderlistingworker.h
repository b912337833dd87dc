#pragma once

#include "core/remote/remotelisting.h"
#include "core/transfer/extraconnection.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSemaphore;

namespace loftwing {

class AbortFlag;

// What an extra connection found in one server folder.
struct ListedFolder
{
    QString folder;
    std::optional<ListingReadResult> listing; // nothing when the folder could not be entered or listed
    bool connectionLost = false; // the listing failed with the connection: another one lists the folder
};

// One extra connection of a walk over several connections. It lives on a thread of its own,
// where it makes its own ExtraConnection and folder reader, logs in and lists the folders it is
// handed, one after the other; it shares nothing with the user-interface thread but the stop
// flag and reports everything through queued signals.
class FolderListingWorker : public QObject
{
    Q_OBJECT
public:
    // number is the connection's number in the log (2 and up); stop ends every request at once;
    // news is released after every signal, so that the pool can wait for it.
    FolderListingWorker(int number, ExtraConnectionSetup setup, FolderReadOptions options, const AbortFlag &stop,
                        QSemaphore &news);
    ~FolderListingWorker() override;

    int number() const { return m_number; }

    // On the worker's thread: makes the connection and logs in; reports loginFinished.
    void start();
    // On the worker's thread: lists one folder; reports folderListed.
    void list(const QString &folder);
    // On the worker's thread: QUIT after a normal end, a dropped connection after a stop.
    void finish();

signals:
    void loginFinished(int number, bool loggedIn);
    void folderListed(int number, const loftwing::ListedFolder &listed);
    // A log line of this connection, untagged.
    void lineWritten(int number, const QString &line);

private:
    void report(const std::function<void()> &emitSignal);

    int m_number;
    ExtraConnectionSetup m_setup;
    FolderReadOptions m_options;
    const AbortFlag &m_stop;
    QSemaphore &m_news;
    std::unique_ptr<ExtraConnection> m_connection;
    std::unique_ptr<RemoteFolderSource> m_reader; // over m_connection, once logged in
};

} // namespace loftwing

Q_DECLARE_METATYPE(loftwing::ListedFolder)
