#include "core/transfer/uploadworker.h"

#include "core/base/abortflag.h"
#include "core/remote/remoteserver.h"

#include <QSemaphore>

namespace loftwing {

UploadWorker::UploadWorker(int number, ExtraConnectionSetup setup, const AbortFlag &stop, QSemaphore &news)
    : m_number(number), m_setup(std::move(setup)), m_stop(stop), m_news(news)
{
}

UploadWorker::~UploadWorker() = default;

void UploadWorker::report(const std::function<void()> &emitSignal)
{
    emitSignal();
    m_news.release();
}

void UploadWorker::start()
{
    m_connection = std::make_unique<ExtraConnection>(m_setup, m_stop);
    connect(m_connection.get(), &ExtraConnection::lineWritten, this,
            [this](const QString &line) { report([&] { emit lineWritten(m_number, line); }); });
    connect(m_connection.get(), &ExtraConnection::bytesMoved, this,
            [this](qint64 moved) { report([&] { emit bytesMoved(moved); }); });

    const bool loggedIn = m_connection->logIn();
    m_retired = !loggedIn;
    report([&] { emit loginFinished(m_number, loggedIn); });
}

void UploadWorker::send(const UploadOrder &order)
{
    UploadOutcome outcome;
    outcome.id = order.id;
    if (m_stop.isSet() || m_retired) {
        report([&] { emit orderFinished(m_number, outcome); });
        return;
    }
    // The connection broke with an earlier file: a new login first.
    if (!m_connection->connected() && !m_connection->logIn()) {
        m_retired = true;
        report([&] { emit orderFinished(m_number, outcome); });
        return;
    }
    qint64 bytes = 0;
    outcome.result = sendSteps(order, bytes) ? UploadOutcome::Result::Sent : UploadOutcome::Result::Failed;
    outcome.bytes = bytes;
    report([&] { emit orderFinished(m_number, outcome); });
}

bool UploadWorker::sendSteps(const UploadOrder &order, qint64 &bytes)
{
    RemoteServer &server = m_connection->server();
    {
        // A folder that exists already refuses MKD: no line for that, as on the main connection.
        m_connection->setQuiet(true);
        for (const QString &folder : order.foldersFirst) {
            if (server.makeFolder(folder).ok() && order.folderAttribute.size() == 3)
                server.setPermissions(folder, order.folderAttribute);
        }
        m_connection->setQuiet(false);
    }
    if (order.deleteFirst)
        server.deleteFile(order.remotePath);
    UploadOptions options;
    options.text = order.ascii;
    const TransferResult stored = server.upload(order.remotePath, order.localPath, options);
    bytes = stored.bytes;
    if (!stored.ok() || stored.bytes != order.size)
        return false;
    if (order.attribute.size() == 3)
        server.setPermissions(order.remotePath, order.attribute);
    if (order.checkSize)
        return server.fileSize(order.remotePath).size == order.size;
    return true;
}

void UploadWorker::finish()
{
    if (m_connection)
        m_connection->close();
    m_connection.reset();
}

} // namespace loftwing
