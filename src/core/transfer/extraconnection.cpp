#include "core/transfer/extraconnection.h"

#include "core/base/abortflag.h"
#include "core/ftp/errortexts.h"
#include "core/ftp/ftpclient.h"
#include "core/ftp/ftpfolderreader.h"
#include "core/ftp/ftpremoteserver.h"
#include "core/sftp/sftpclient.h"
#include "core/sftp/sftpremoteserver.h"
#include "core/transfer/serversession.h"

namespace loftwing {

ExtraConnectionSetup ExtraConnectionSetup::of(ServerSession &session, bool debugLines)
{
    ExtraConnectionSetup setup;
    setup.protocol = session.protocol();
    if (session.speaksFtp()) {
        ftp::FtpClient &client = session.client();
        setup.settings = client.settings();
        const QString fingerprint = client.encrypted() ? client.peerCertificate().sha256Fingerprint : QString();
        if (!fingerprint.isEmpty())
            setup.settings.trustedFingerprints.append(fingerprint);
        setup.bandwidth = client.bandwidthLimiter();
    } else {
        sftp::SftpClient &client = session.sftpClient();
        setup.ssh = client.settings();
        setup.bandwidth = client.bandwidthLimiter();
        setup.passphrases = client.passphraseSource();
    }
    setup.loginFolder = session.loginFolder();
    setup.debugLines = debugLines;
    return setup;
}

ExtraConnection::ExtraConnection(ExtraConnectionSetup setup, const AbortFlag &stop)
    : m_setup(std::move(setup)), m_stop(stop)
{
}

ExtraConnection::~ExtraConnection() = default;

void ExtraConnection::makeEngine()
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
    } else {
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

    connect(m_engine.get(), &RemoteEngine::display, this, [this](const QString &line) {
        if (m_quiet)
            return;
        if (isHidden()) {
            if (m_setup.debugLines)
                emit lineWritten(line);
            return;
        }
        emit lineWritten(m_shaping.shown ? m_shaping.shown(line) : line);
    });
    if (m_setup.debugLines)
        connect(m_engine.get(), &RemoteEngine::debugLine, this, &ExtraConnection::lineWritten);
    // A stopped run and the quiet requests make no failure line, and neither does a refused
    // login: the server's reply is in the log, and the caller says what becomes of the work.
    connect(m_engine.get(), &RemoteEngine::requestFailed, this, [this](int error) {
        if (!m_quiet && !isHidden() && !m_loggingIn && !m_stop.isSet())
            emit lineWritten(ftp::errorText(error, true));
    });
    connect(m_engine.get(), &RemoteEngine::progress, this, [this](qint64, qint64 moved) { emit bytesMoved(moved); });
}

bool ExtraConnection::logIn()
{
    if (!m_engine)
        makeEngine();
    m_loggingIn = true;
    const bool loggedIn = logInSteps();
    m_loggingIn = false;
    return loggedIn;
}

bool ExtraConnection::logInSteps()
{
    if (m_engine->connected())
        m_engine->abort();
    m_serverFeatures.clear();
    if (m_stop.isSet() || !m_server->open().ok() || !m_server->logIn().ok())
        return false;
    if (m_ftpClient) {
        // FEAT switches the names to UTF-8 where the server offers it, as the main connection
        // does; a folder reader learns from the same answer whether MLSD is offered.
        m_quiet = true;
        m_serverFeatures = m_ftpClient->features().features;
        m_quiet = false;
    }
    return m_setup.loginFolder.isEmpty() || m_server->changeFolder(m_setup.loginFolder).ok();
}

std::unique_ptr<RemoteFolderSource> ExtraConnection::folderReader(const FolderReadOptions &options)
{
    if (m_ftpClient)
        return std::make_unique<ftp::FtpFolderReader>(*m_ftpClient, options, m_serverFeatures);
    return m_server->folderReader(options);
}

bool ExtraConnection::connected() const
{
    return m_engine && m_engine->connected();
}

void ExtraConnection::close()
{
    if (m_engine && m_engine->connected()) {
        if (m_stop.isSet())
            m_engine->abort();
        else
            m_engine->quit();
    }
    m_server.reset();
    m_ftpClient = nullptr;
    m_serverFeatures.clear();
    m_engine.reset();
}

} // namespace loftwing
