#include "core/transfer/uploadworker.h"

#include "core/base/abortflag.h"
#include "core/ftp/errortexts.h"
#include "core/ftp/ftpclient.h"
#include "core/ftp/ftpremoteserver.h"
#include "core/sftp/sftpclient.h"
#include "core/sftp/sftpremoteserver.h"
#include "core/transfer/atomicupload.h"

#include <QSemaphore>

namespace loftwing {

UploadWorker::UploadWorker(int number, UploadConnectionSetup setup, const AbortFlag &stop, QSemaphore &news)
    : m_number(number), m_setup(std::move(setup)), m_stop(stop), m_news(news)
{
}

UploadWorker::~UploadWorker() = default;

void UploadWorker::report(const std::function<void()> &emitSignal)
{
    emitSignal();
    m_news.release();
}

void UploadWorker::makeEngine()
{
    if (m_setup.protocol == ServerProtocol::Sftp) {
        auto client = std::make_unique<sftp::SftpClient>();
        client->settings() = m_setup.ssh;
        client->setWaitContext(&m_stop, {});
        client->setDebugEnabled(m_setup.debugLines);
        // The main connection put the host key into the known-hosts file: an unknown key here
        // is another server, and no one is asked.
        client->setPassphraseSource(m_setup.passphrases);
        if (m_setup.bandwidth)
            client->setBandwidthLimiter(m_setup.bandwidth);
        m_server = std::make_unique<sftp::SftpRemoteServer>(*client);
        m_engine = std::move(client);
        return;
    }
    auto client = std::make_unique<ftp::FtpClient>();
    client->settings() = m_setup.settings;
    client->setWaitContext(&m_stop, {});
    client->setDebugEnabled(m_setup.debugLines);
    if (m_setup.bandwidth)
        client->setBandwidthLimiter(m_setup.bandwidth);
    m_ftpClient = client.get();
    m_server = std::make_unique<ftp::FtpRemoteServer>(*client);
    m_engine = std::move(client);
}



void UploadWorker::start()
{
    makeEngine();
    m_upload = std::make_unique<AtomicUpload>(*m_server);
    // The lines of a file's rename and clean-up are debug lines; the others show its real name.
    connect(m_engine.get(), &RemoteEngine::display, this, [this](const QString &line) {
        if (m_quiet)
            return;
        if (!m_upload->isQuiet())
            report([&] { emit lineWritten(m_number, m_upload->shownLine(line)); });
        else if (m_setup.debugLines)
            report([&] { emit lineWritten(m_number, line); });
    });
    if (m_setup.debugLines) {
        connect(m_engine.get(), &RemoteEngine::debugLine, this,
                [this](const QString &line) { report([&] { emit lineWritten(m_number, line); }); });
    }
    // The failure of a request gets its line with the tip, as on the main connection; a
    // stopped run and the quiet requests make none, and neither does a refused login: the
    // server's reply is in the log, and the pool says that the run goes on without it.
    connect(m_engine.get(), &RemoteEngine::requestFailed, this, [this](int error) {
        if (!m_quiet && !m_upload->isQuiet() && !m_loggingIn && !m_stop.isSet())
            report([&] { emit lineWritten(m_number, ftp::errorText(error, true)); });
    });
    connect(m_engine.get(), &RemoteEngine::progress, this,
            [this](qint64, qint64 moved) { report([&] { emit bytesMoved(moved); }); });

    const bool loggedIn = logIn();
    m_retired = !loggedIn;
    report([&] { emit loginFinished(m_number, loggedIn); });
}

bool UploadWorker::logIn()
{
    m_loggingIn = true;
    const bool loggedIn = logInSteps();
    m_loggingIn = false;
    return loggedIn;
}

bool UploadWorker::logInSteps()
{
    if (m_engine->connected())
        m_engine->abort();
    if (m_stop.isSet() || !m_server->open().ok() || !m_server->logIn().ok())
        return false;
    if (m_ftpClient) {
        // FEAT only to switch the names to UTF-8 where the server offers it, as the main
        // connection does.
        m_quiet = true;
        m_ftpClient->features();
        m_quiet = false;
    }
    return m_setup.loginFolder.isEmpty() || m_server->changeFolder(m_setup.loginFolder).ok();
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
    if (!m_engine->connected() && !logIn()) {
        m_retired = true;
        report([&] { emit orderFinished(m_number, outcome); });
        return;
    }
    outcome.result = sendSteps(order, outcome) ? UploadOutcome::Result::Sent : UploadOutcome::Result::Failed;
    report([&] { emit orderFinished(m_number, outcome); });
}

bool UploadWorker::sendSteps(const UploadOrder &order, UploadOutcome &outcome)
{
    RemoteServer &server = *m_server;
    {
        // A folder that exists already refuses MKD: no line for that, as on the main connection.
        m_quiet = true;
        for (const QString &folder : order.foldersFirst) {
            if (server.makeFolder(folder).ok() && order.folderAttribute.size() == 3)
                server.setPermissions(folder, order.folderAttribute);
        }
        m_quiet = false;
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
    if (m_engine && m_engine->connected()) {
        if (m_stop.isSet())
            m_engine->abort();
        else
            m_engine->quit();
    }
    m_server.reset();
    m_ftpClient = nullptr;
    m_engine.reset();
    // Last: the engine's lines pass through it until the engine is gone.
    m_upload.reset();
}

} // namespace loftwing
