#include "core/transfer/uploadworker.h"

#include "core/base/abortflag.h"
#include "core/remote/remoteserver.h"
#include "core/transfer/atomicupload.h"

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
    // The lines of a file's rename and clean-up are debug lines; the others show its real name.
    m_connection->setLineShaping({[this](const QString &line) { return m_upload ? m_upload->shownLine(line) : line; },
                                  [this] { return m_upload && m_upload->isQuiet(); }});

    const bool loggedIn = m_connection->logIn();
    m_upload = std::make_unique<AtomicUpload>(m_connection->server());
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
    outcome.result = sendSteps(order, outcome) ? UploadOutcome::Result::Sent : UploadOutcome::Result::Failed;
    report([&] { emit orderFinished(m_number, outcome); });
}

bool UploadWorker::sendSteps(const UploadOrder &order, UploadOutcome &outcome)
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
    const AtomicUploadResult sent = m_upload->send(order);
    outcome.bytes = sent.bytes;
    outcome.temporaryLeft = sent.temporaryLeft;
    if (!sent.failureLine.isEmpty())
        report([&] { emit lineWritten(m_number, sent.failureLine); });
    return sent.sent;
}

void UploadWorker::finish()
{
    if (m_connection)
        m_connection->close();
    m_connection.reset();
    // Last: the engine's lines pass through it until the engine is gone.
    m_upload.reset();
}

} // namespace loftwing
