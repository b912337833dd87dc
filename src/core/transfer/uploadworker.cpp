#include "core/transfer/uploadworker.h"

#include "core/base/abortflag.h"
#include "core/remote/remoteserver.h"
#include "core/transfer/atomicupload.h"

namespace loftwing {

UploadWorker::UploadWorker(int number, ExtraConnectionSetup setup, const AbortFlag &stop, QSemaphore &news)
    : ExtraConnectionWorker(number, std::move(setup), stop, news)
{
}

UploadWorker::~UploadWorker() = default;

void UploadWorker::prepareLogIn(ExtraConnection &connection)
{
    connect(&connection, &ExtraConnection::bytesMoved, this,
            [this](qint64 moved) { report([&] { emit bytesMoved(moved); }); });
    // The lines of a file's rename and clean-up are debug lines; the others show its real name.
    connection.setLineShaping({[this](const QString &line) { return m_upload ? m_upload->shownLine(line) : line; },
                               [this] { return m_upload && m_upload->isQuiet(); }});
}

void UploadWorker::loginDone(bool loggedIn)
{
    m_upload = std::make_unique<AtomicUpload>(connection().server());
    m_retired = !loggedIn;
}

void UploadWorker::send(const UploadOrder &order)
{
    UploadOutcome outcome;
    outcome.id = order.id;
    if (stopFlag().isSet() || m_retired) {
        report([&] { emit orderFinished(number(), outcome); });
        return;
    }
    // The connection broke with an earlier file: a new login first.
    if (!connection().connected() && !connection().logIn()) {
        m_retired = true;
        report([&] { emit orderFinished(number(), outcome); });
        return;
    }
    outcome.result = sendSteps(order, outcome) ? UploadOutcome::Result::Sent : UploadOutcome::Result::Failed;
    report([&] { emit orderFinished(number(), outcome); });
}

bool UploadWorker::sendSteps(const UploadOrder &order, UploadOutcome &outcome)
{
    RemoteServer &server = connection().server();
    {
        // A folder that exists already refuses MKD: no line for that, as on the main connection.
        connection().setQuiet(true);
        for (const QString &folder : order.foldersFirst) {
            if (server.makeFolder(folder).ok() && order.folderAttribute.size() == 3)
                server.setPermissions(folder, order.folderAttribute);
        }
        connection().setQuiet(false);
    }
    const AtomicUploadResult sent = m_upload->send(order);
    outcome.bytes = sent.bytes;
    outcome.temporaryLeft = sent.temporaryLeft;
    if (!sent.failureLine.isEmpty())
        writeLine(sent.failureLine);
    return sent.sent;
}

void UploadWorker::finish()
{
    closeConnection();
    // Last: the engine's lines pass through it until the engine is gone.
    m_upload.reset();
}

} // namespace loftwing
