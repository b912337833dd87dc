#include "core/sftp/sftpclient.h"

#include "core/ftp/errortexts.h"
#include "core/ftp/ftpreplyparser.h"
#include "core/ftp/requestresult.h"
#include "core/sftp/sshconnection.h"

namespace loftwing::sftp {

namespace {

// A path as the log shows it: control characters escaped, so that no name breaks a line.
QString shownPath(const QString &path)
{
    return ftp::escapeControlCharacters(path);
}

RequestResult resultOf(const ftp::FtpResult &outcome)
{
    RequestResult result;
    result.code = outcome.code;
    result.errorText = outcome.text;
    result.category = ftp::errorCategoryOf(outcome);
    return result;
}

} // namespace

SftpClient::SftpClient(QObject *parent) : RemoteEngine(parent) {}

SftpClient::~SftpClient()
{
    // The channel and the transport run on the connection: they go first.
    m_channel.reset();
    m_transport.reset();
    m_connection.reset();
}

void SftpClient::setWaitContext(const AbortFlag *abortFlag, WaitHook waitHook)
{
    m_abortFlag = abortFlag;
    m_waitHook = std::move(waitHook);
}

PassphraseSource SftpClient::passphraseSource() const
{
    if (m_usedPassphrase.isEmpty())
        return {};
    return [keyFile = m_usedPassphraseKeyFile, passphrase = m_usedPassphrase](const QString &asked) -> std::optional<QString> {
        if (asked != keyFile)
            return std::nullopt;
        return passphrase;
    };
}

ftp::WaitContext SftpClient::waitContext() const
{
    ftp::WaitContext context;
    context.abortFlag = m_abortFlag;
    context.waitHook = m_waitHook;
    context.timeoutMs = m_settings.timeoutMs > 0 ? m_settings.timeoutMs : 30000;
    return context;
}

void SftpClient::debug(const QString &text)
{
    if (m_debugEnabled)
        emit debugLine(QStringLiteral("* ") + text);
}

RequestResult SftpClient::open()
{
    if (m_busy) {
        RequestResult refused;
        refused.code = ftp::kCodeFailure;
        refused.errorText = QStringLiteral("426 Es läuft bereits eine Anfrage");
        refused.category = ErrorCategory::Retryable;
        return refused;
    }
    abort();
    m_busy = true;
    m_connection = std::make_unique<SshConnection>();
    m_connection->setWaitContext(waitContext());
    m_connection->setLineSinks([this](const QString &line) { emit display(line); },
                               [this](const QString &line) {
                                   if (m_debugEnabled)
                                       emit debugLine(line);
                               });
    m_connection->setHostKeyTrust(m_hostKeyTrust);
    m_connection->setPassphraseSource([this](const QString &keyFile) -> std::optional<QString> {
        if (!m_passphrases)
            return std::nullopt;
        std::optional<QString> given = m_passphrases(keyFile);
        if (given) {
            m_usedPassphraseKeyFile = keyFile;
            m_usedPassphrase = *given;
        }
        return given;
    });
    m_bandwidth->configure(m_settings.bandwidthLimit, m_settings.bandwidthSampling);
    const ftp::FtpResult connected = m_connection->connect(m_settings);
    m_busy = false;
    if (!connected.ok()) {
        m_connection->disconnect();
        emit sessionConnected(connected.code);
        return resultOf(connected);
    }
    m_sessionOpen = true;
    emit sessionConnected(0);
    return {};
}

RequestResult SftpClient::logIn()
{
    if (!m_connection || !m_connection->isConnected())
        return resultOf(ftp::FtpResult{600, QStringLiteral("600 Keine Verbindung zum Server")});
    m_busy = true;
    ftp::FtpResult outcome = m_connection->authenticate();
    if (outcome.ok())
        m_transport = m_connection->openSftpChannel(outcome);
    if (outcome.ok() && m_transport) {
        m_channel = std::make_unique<SftpChannel>(*m_transport);
        m_channel->setWaitContext(waitContext());
        m_channel->setBandwidthLimiter(m_bandwidth);
        m_channel->setProgress([this](qint64 done, qint64 delta) { emit progress(done, delta); });
        outcome = m_channel->start();
        if (outcome.ok()) {
            QString folder;
            outcome = m_channel->realPath(QStringLiteral("."), folder);
            m_loginFolder = folder;
        }
    } else if (outcome.ok()) {
        outcome = ftp::FtpResult{ftp::kCodeFailure, QStringLiteral("426 SFTP-Kanal nicht geöffnet")};
    }
    m_busy = false;
    if (!outcome.ok()) {
        // A stopped login needs no line: whoever stopped it knows.
        if (outcome.code != ftp::kCodeAborted)
            emit display(QStringLiteral("! ") + outcome.text);
        dropSession(0);
        return resultOf(outcome);
    }
    debug(QStringLiteral("SFTP-Kanal offen, Ordner nach der Anmeldung: ") + m_loginFolder);
    return {};
}

RequestResult SftpClient::testConnection()
{
    RequestResult result = open();
    if (result.ok())
        result = logIn();
    if (result.ok())
        quit();
    else
        abort();
    return result;
}

RequestResult SftpClient::quit()
{
    if (!connected())
        return {};
    emit display(QStringLiteral("> Verbindung beenden"));
    dropSession(0);
    return {};
}

void SftpClient::abort()
{
    if (m_connection)
        dropSession(0);
}

void SftpClient::dropSession(int error)
{
    if (m_channel) {
        m_sentBefore += m_channel->totalSent();
        m_receivedBefore += m_channel->totalReceived();
    }
    m_channel.reset();
    m_transport.reset();
    if (m_connection)
        m_connection->disconnect();
    const bool wasOpen = m_sessionOpen;
    m_sessionOpen = false;
    if (wasOpen)
        emit sessionClosed(error);
}

bool SftpClient::connected() const
{
    return m_sessionOpen && m_connection && m_connection->isConnected() && !(m_channel && m_channel->isBroken());
}

qint64 SftpClient::totalSent() const
{
    return m_sentBefore + (m_channel ? m_channel->totalSent() : 0);
}

qint64 SftpClient::totalReceived() const
{
    return m_receivedBefore + (m_channel ? m_channel->totalReceived() : 0);
}

QHostAddress SftpClient::peerAddress() const
{
    return m_connection ? m_connection->peerAddress() : QHostAddress();
}

HostKeyInfo SftpClient::hostKey() const
{
    return m_connection ? m_connection->hostKey() : HostKeyInfo();
}

QString SftpClient::serverBanner() const
{
    return m_connection ? m_connection->serverBanner() : QString();
}

HostKeyStatus SftpClient::hostKeyStatus() const
{
    return m_connection ? m_connection->hostKeyStatus() : HostKeyStatus::Unknown;
}

ftp::FtpResult SftpClient::requireChannel() const
{
    if (!m_channel || m_channel->isBroken() || !m_connection || !m_connection->isConnected())
        return {600, QStringLiteral("600 Keine Verbindung zum Server")};
    return {};
}

RequestResult SftpClient::runRequest(const QString &shown, const std::function<ftp::FtpResult()> &body,
                                     bool reportFailure)
{
    if (m_busy) {
        RequestResult refused;
        refused.code = ftp::kCodeFailure;
        refused.errorText = QStringLiteral("426 Es läuft bereits eine Anfrage");
        refused.category = ErrorCategory::Retryable;
        emit requestFailed(refused.code);
        return refused;
    }
    ftp::FtpResult outcome = requireChannel();
    if (outcome.ok()) {
        m_busy = true;
        emit display(QStringLiteral("> ") + shown);
        m_channel->setWaitContext(waitContext());
        outcome = body();
        m_busy = false;
    }
    if (outcome.ok())
        return {};
    debug(shown + QStringLiteral(" fehlgeschlagen: ") + outcome.text);
    emit display(QStringLiteral("< ") + outcome.text);
    // After a broken stream, a time-out or a stop the replies still on their way can no longer
    // be told apart from those of the next request: the session ends.
    if (m_channel && (m_channel->isBroken() || outcome.code == ftp::kCodeAborted || outcome.code == ftp::kCodeTimedOut))
        dropSession(outcome.code == ftp::kCodeAborted ? 0 : 10054);
    else if (m_connection && !m_connection->isConnected())
        dropSession(10054);
    if (reportFailure)
        emit requestFailed(outcome.code);
    return resultOf(outcome);
}

FolderResult SftpClient::realPath(const QString &path)
{
    FolderResult result;
    QString resolved;
    static_cast<RequestResult &>(result) =
        runRequest(QStringLiteral("realpath ") + shownPath(path), [&] { return m_channel->realPath(path, resolved); });
    if (result.ok())
        result.folder = resolved;
    return result;
}

AttributesResult SftpClient::stat(const QString &path)
{
    AttributesResult result;
    static_cast<RequestResult &>(result) = runRequest(QStringLiteral("stat ") + shownPath(path), [&] {
        return m_channel->stat(path, result.attributes);
    }, false);
    return result;
}

FolderEntriesResult SftpClient::readFolder(const QString &path)
{
    FolderEntriesResult result;
    static_cast<RequestResult &>(result) = runRequest(QStringLiteral("ls ") + shownPath(path), [&] {
        return m_channel->readFolder(path, result.entries);
    });
    return result;
}

RequestResult SftpClient::makeFolder(const QString &path)
{
    return runRequest(QStringLiteral("mkdir ") + shownPath(path), [&] { return m_channel->makeFolder(path); });
}

RequestResult SftpClient::removeFolder(const QString &path)
{
    return runRequest(QStringLiteral("rmdir ") + shownPath(path), [&] { return m_channel->removeFolder(path); });
}

RequestResult SftpClient::removeFile(const QString &path)
{
    return runRequest(QStringLiteral("rm ") + shownPath(path), [&] { return m_channel->removeFile(path); });
}

RequestResult SftpClient::rename(const QString &from, const QString &to)
{
    return runRequest(QStringLiteral("rename ") + shownPath(from) + u' ' + shownPath(to),
                      [&] { return m_channel->rename(from, to, true); });
}

RequestResult SftpClient::setPermissions(const QString &path, quint32 mode)
{
    return runRequest(QStringLiteral("chmod %1 ").arg(mode, 3, 8, QLatin1Char('0')) + shownPath(path),
                      [&] { return m_channel->setPermissions(path, mode); });
}

RequestResult SftpClient::setModificationTime(const QString &path, qint64 seconds)
{
    return runRequest(QStringLiteral("touch ") + shownPath(path),
                      [&] { return m_channel->setModificationTime(path, seconds); });
}

TransferResult SftpClient::upload(const QString &remotePath, const QString &localPath, SftpChannel::UploadMode mode,
                                  qint64 resumeAt)
{
    qint64 moved = 0;
    const QString verb = mode == SftpChannel::UploadMode::Append   ? QStringLiteral("append ")
                         : mode == SftpChannel::UploadMode::Resume ? QStringLiteral("reput ")
                                                                   : QStringLiteral("put ");
    TransferResult result = runRequest(verb + shownPath(remotePath),
                                       [&] { return m_channel->upload(remotePath, localPath, mode, resumeAt, moved); });
    result.bytes = moved;
    if (result.ok())
        emit display(QStringLiteral("< %1 Bytes gesendet").arg(moved));
    return result;
}

TransferResult SftpClient::download(const QString &remotePath, const QString &localPath, bool resume, qint64 resumeAt)
{
    qint64 moved = 0;
    TransferResult result =
        runRequest((resume ? QStringLiteral("reget ") : QStringLiteral("get ")) + shownPath(remotePath),
                   [&] { return m_channel->download(remotePath, localPath, resume, resumeAt, moved); });
    result.bytes = moved;
    if (result.ok())
        emit display(QStringLiteral("< %1 Bytes empfangen").arg(moved));
    return result;
}

} // namespace loftwing::sftp
