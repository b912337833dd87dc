#include "core/transfer/folderlistingworker.h"

#include "core/base/abortflag.h"
#include "core/remote/remoteserver.h"

#include <QSemaphore>

namespace loftwing {

FolderListingWorker::FolderListingWorker(int number, ExtraConnectionSetup setup, FolderReadOptions options,
                                         const AbortFlag &stop, QSemaphore &news)
    : m_number(number), m_setup(std::move(setup)), m_options(options), m_stop(stop), m_news(news)
{
}

FolderListingWorker::~FolderListingWorker() = default;

void FolderListingWorker::report(const std::function<void()> &emitSignal)
{
    emitSignal();
    m_news.release();
}

void FolderListingWorker::start()
{
    m_connection = std::make_unique<ExtraConnection>(m_setup, m_stop);
    connect(m_connection.get(), &ExtraConnection::lineWritten, this,
            [this](const QString &line) { report([&] { emit lineWritten(m_number, line); }); });
    const bool loggedIn = m_connection->logIn();
    if (loggedIn)
        m_reader = m_connection->server().folderReader(m_options);
    report([&] { emit loginFinished(m_number, loggedIn); });
}

void FolderListingWorker::list(const QString &folder)
{
    ListedFolder listed;
    listed.folder = folder;
    if (m_stop.isSet() || !m_reader || !m_reader->usable()) {
        listed.connectionLost = true;
    } else {
        listed.listing = m_reader->listFolder(folder);
        listed.connectionLost = !listed.listing && !m_reader->usable();
    }
    report([&] { emit folderListed(m_number, listed); });
}

void FolderListingWorker::finish()
{
    m_reader.reset();
    if (m_connection)
        m_connection->close();
    m_connection.reset();
}

} // namespace loftwing
