#include "core/transfer/serversession.h"

#include "core/base/busystate.h"
#include "core/base/messages.h"
#include "core/base/runcontrol.h"
#include "core/base/sessionlogbook.h"
#include "core/base/textprompt.h"
#include "core/ftp/errortexts.h"
#include "core/ftp/ftpclient.h"
#include "core/sftp/sftpclient.h"
#include "core/projects/connectionplan.h"
#include "core/projects/loadedproject.h"
#include "core/projects/projectcheck.h"
#include "core/projects/trustedcertificates.h"

namespace loftwing {

ServerSession::ServerSession(const TransferContext &context, Messages &messages, ftp::FtpClient &client,
                       sftp::SftpClient &sftpClient, TextPrompt &prompt, QObject *parent)
    : QObject(parent), m_context(context), m_messages(messages), m_client(client), m_sftpClient(sftpClient),
      m_engine(&client), m_prompt(prompt)
{
    watchEngine(m_client);
    watchEngine(m_sftpClient);
    connect(&m_client, &ftp::FtpClient::certificateTrusted, this, &ServerSession::keepTrustedCertificate);
    m_sftpClient.setPassphraseSource([this](const QString &keyFile) { return keyPassphrase(keyFile); });
}

void ServerSession::watchEngine(RemoteEngine &engine)
{
    // Only the engine of the running connection speaks; the other one is idle.
    connect(&engine, &RemoteEngine::display, this, [this](const QString &line) {
        const QString shown = m_lineFilter ? m_lineFilter(line) : line;
        if (!shown.isNull()) {
            m_context.log.writeToLog(shown);
        } else if (m_context.log.debugLinesWanted()) {
            const bool muted = m_context.log.isMuted();
            m_context.log.setMuted(false);
            m_context.log.writeToLog(line);
            m_context.log.setMuted(muted);
        }
    });
    connect(&engine, &RemoteEngine::debugLine, this, [this](const QString &line) {
        if (m_context.log.debugLinesWanted())
            m_context.log.writeToLog(line);
    });
    connect(&engine, &RemoteEngine::sessionConnected, this, &ServerSession::onSessionConnected);
    connect(&engine, &RemoteEngine::sessionClosed, this, &ServerSession::onSessionClosed);
    connect(&engine, &RemoteEngine::requestFailed, this, &ServerSession::requestFailed);
}

std::optional<QString> ServerSession::keyPassphrase(const QString &keyFile)
{
    if (m_passphraseKeyFile == keyFile && !m_passphrase.isEmpty())
        return m_passphrase;
    QString entry;
    if (!m_prompt.askText(QStringLiteral("Passphrase"),
                          QStringLiteral("Bitte die Passphrase für den Schlüssel ") + keyFile + QStringLiteral(" eingeben"),
                          true, entry)
        || entry.isEmpty())
        return std::nullopt;
    // Kept for the loaded project until another one is loaded; never stored.
    m_passphrase = entry;
    m_passphraseKeyFile = keyFile;
    return entry;
}

void ServerSession::takeEngineOf(const ConnectionPlan &plan)
{
    m_protocol = plan.protocol;
    if (m_protocol == ServerProtocol::Sftp) {
        m_sftpClient.settings() = plan.ssh;
        m_engine = &m_sftpClient;
        m_server = &m_sftpServer;
        const QStringList ignored = ignoredSftpSettings(m_context.project.config);
        if (!ignored.isEmpty())
            m_context.log.writeToLog(QStringLiteral("+ Über SFTP ohne Bedeutung und nicht verwendet: ")
                                     + ignored.join(QStringLiteral(", ")));
    } else {
        m_client.settings() = plan.settings;
        m_engine = &m_client;
        m_server = &m_ftpServer;
    }
}

void ServerSession::keepTrustedCertificate(const QString &fingerprint)
{
    LoadedProject &project = m_context.project;
    if (project.name.isEmpty())
        return;
    trustedcertificates::add(project.settings, fingerprint);
    project.config.trustedFingerprints = trustedcertificates::read(project.settings);
    const QString problem = trustedcertificates::store(m_context.settings, project.name, fingerprint);
    if (!problem.isEmpty())
        m_context.log.writeToLog(QStringLiteral("! Zertifikat nicht gespeichert: ") + problem);
}

bool ServerSession::checkConnectionSettings()
{
    ProjectConfig &config = m_context.project.config;
    QString text;

    if (config.host.isEmpty()) {
        text += QStringLiteral("Server Name fehlt\r\n");
    } else {
        const qsizetype forbidden = firstForbiddenHostCharacter(config.host);
        if (forbidden >= 0)
            text += QStringLiteral("Unerlaubte Zeichen ab: ") + config.host.mid(forbidden)
                    + QStringLiteral(" im Server Namen\r\n");
    }
    if (config.user.isEmpty())
        text += QStringLiteral("User Name fehlt\r\n");

    const ConnectionKind kind = connectionKindOf(config.connectionType);
    const bool socksWithLogin =
        kind == ConnectionKind::Socks4 || kind == ConnectionKind::Socks4A || kind == ConnectionKind::Socks5;
    // Over SFTP an FTP proxy is not used, so it needs no address.
    const bool proxyUnused = config.protocol == ServerProtocol::Sftp
                             && (kind == ConnectionKind::Proxy || kind == ConnectionKind::ProxyOld);
    if (kind != ConnectionKind::Direct && kind != ConnectionKind::DirectPassive && !proxyUnused && config.proxy.isEmpty())
        text += QStringLiteral("Proxy/Socks Adresse wurde nicht angegeben!");
    if (socksWithLogin && config.proxyUser.isEmpty())
        text += QStringLiteral("Socks Username wurde nicht angegeben!");
    if (kind == ConnectionKind::Socks5 && config.proxyPassword.isEmpty())
        text += QStringLiteral("Socks Passwort wurde nicht angegeben!");

    if (!text.isEmpty()) {
        m_messages.showInformation(text + QStringLiteral("\n\nBitte überprüfen Sie die Einstellungen für den Account!"));
        return false;
    }

    // An SFTP login with a key file or through the user's agent needs no password.
    const bool passwordNeeded = config.protocol != ServerProtocol::Sftp
                                || (config.keyFile.isEmpty() && qEnvironmentVariableIsEmpty("SSH_AUTH_SOCK"));
    if (!passwordNeeded)
        return true;
    // A password entered here holds for the loaded project until another one is loaded; it is
    // never stored.
    if (config.password.isEmpty()) {
        QString entry;
        if (m_prompt.askText(QStringLiteral("Password für Server"),
                             QStringLiteral("Bitte das Password für den Server eingeben"), true, entry))
            config.password = entry.trimmed();
    }
    return !config.password.isEmpty();
}

bool ServerSession::connectToServer()
{
    emit connectEnabledChanged(false);
    struct EnableAgain
    {
        ServerSession *session;
        ~EnableAgain() { emit session->connectEnabledChanged(true); }
    } enableAgain{this};

    m_context.runControl.abortFlag().clear();
    if (!m_engine->connected())
        m_loggedIn = false;
    if (m_loggedIn)
        return true;

    m_context.log.dropUnstampedLines();
    emit connectStarted();
    emit statusHintCleared();
    m_loginFolder.clear();

    if (!checkConnectionSettings())
        return false;

    m_lineReady = !m_dialUpStep || m_dialUpStep();
    if (!m_lineReady)
        return false;

    if (m_engine->connected())
        m_engine->abort();

    struct EndBusy
    {
        BusyState &busy;
        ~EndBusy() { busy.endBusy(); }
    } endBusy{m_context.busy};
    m_connecting = false;

    const ConnectionPlan plan = connectionPlanFor(m_context.project.config);
    emit connecting(plan);
    takeEngineOf(plan);

    m_context.busy.beginBusy();
    if (m_context.runControl.waitHook())
        m_context.runControl.waitHook()();

    m_connecting = true;
    m_sessionOpen = false;
    m_loggedIn = false;
    m_serverFolder.clear();
    const RequestResult opened = m_server->open();
    if (!opened.ok()) {
        m_context.log.writeToLog(ftp::errorText(opened.code, true) + u'\r'
                                 + QStringLiteral("Es konnte keine Verbindug zum FTP-Server hergestellt werden"));
        if (!speaksFtp() && m_sftpClient.hostKeyStatus() == sftp::HostKeyStatus::Unknown
            && !m_sftpClient.hostKey().fingerprint.isEmpty())
            m_context.log.writeToLog(QStringLiteral("+ Dem Schlüssel vertrauen: im Programmfenster beim Verbinden oder mit "
                                                    "\"loftwing-cli trust ")
                                     + m_context.project.name + u'"');
        connectionFailed();
        return false;
    }
    const RequestResult login = m_server->logIn();
    if (!login.ok()) {
        // A passphrase that did not open the key is asked again next time.
        m_passphrase.clear();
        // The server's reply is in the log; the error line says what it meant (and the window
        // shows it as the reason of a failed run). A refused explicit TLS has its line from the
        // request as well.
        m_context.log.writeToLog(QStringLiteral("! Anmeldung beim Server fehlgeschlagen: ")
                                 + (login.errorText.isEmpty() ? QString::number(login.code) : login.errorText));
        connectionFailed();
        return false;
    }
    loginCompleted();
    return m_loggedIn;
}

void ServerSession::connectionFailed()
{
    m_context.runControl.abortFlag().set();
    m_connecting = false;
    m_loggedIn = false;
}

void ServerSession::loginCompleted()
{
    m_connecting = false;
    m_loggedIn = true;
    emit disconnectEnabledChanged(true);

    if (speaksFtp()) {
        m_client.setType(ftp::TransferType::Ascii);
        LogMuteGuard mute(m_context.log);
        m_client.features();
    }

    const FolderResult where = speaksFtp() ? m_client.printDirectory() : m_server->currentFolder();
    if (!where.ok())
        return;
    m_serverFolder = where.folder;
    const QString folder = m_context.project.config.serverFolder;
    if (!folder.isEmpty())
        changeServerFolder(folder);
    m_loginFolder = m_serverFolder;
    if (!m_loginFolder.endsWith(u'/'))
        m_loginFolder += u'/';
}

bool ServerSession::wantsKeepAlive() const
{
    return m_keepAlive && m_context.windowMode() == WindowMode::Client;
}

void ServerSession::keepAlive()
{
    const FolderResult where = request([this] { return m_server->currentFolder(); });
    if (where.ok())
        m_serverFolder = where.folder;
}

bool ServerSession::canContinue() const
{
    return !m_context.runControl.abortFlag().isSet() && m_loggedIn && m_engine->connected() && !m_closing;
}

bool ServerSession::beginRequest(RequestResult &refused)
{
    const auto refuse = [&refused](int code, const QString &text, ErrorCategory category) {
        refused.code = code;
        refused.errorText = text;
        refused.category = category;
        return false;
    };
    if (m_commandBusy)
        return refuse(ftp::kCodeFailure, QStringLiteral("426 Es läuft bereits eine Anfrage"), ErrorCategory::Retryable);
    if (m_context.runControl.abortFlag().isSet())
        return refuse(ftp::kCodeAborted, QStringLiteral("426 Abbruch durch Anwender"), ErrorCategory::Aborted);
    if (!m_engine->connected() || !m_loggedIn)
        return refuse(600, QStringLiteral("600 Keine Verbindung zum Server"), ErrorCategory::Retryable);
    m_commandBusy = true;
    m_requestHoldsBusy = m_context.windowMode() == WindowMode::Client;
    if (m_requestHoldsBusy)
        m_context.busy.beginBusy();
    return true;
}

void ServerSession::endRequest()
{
    if (m_requestHoldsBusy)
        m_context.busy.endBusy();
    m_requestHoldsBusy = false;
    m_commandBusy = false;
}

bool ServerSession::runRequest(const std::function<bool()> &work)
{
    RequestResult refused;
    if (!beginRequest(refused))
        return false;
    const bool done = work();
    endRequest();
    return done;
}

SizeResult ServerSession::serverFileSize(const QString &name)
{
    return request([&] { return m_server->fileSize(name); });
}

RequestResult ServerSession::removeServerFolder(const QString &name)
{
    return request([&] { return m_server->removeFolder(name); });
}

RequestResult ServerSession::makeServerFolder(const QString &name)
{
    const RequestResult made = request([&] { return m_server->makeFolder(name); });
    const QString attribute = m_context.project.config.folderAttribute;
    if (made.ok() && attribute.size() == 3)
        request([&] { return m_server->setPermissions(name, attribute); });
    return made;
}

RequestResult ServerSession::changeServerFolder(const QString &folder)
{
    const QString path = folder.isEmpty() ? QStringLiteral("/") : folder;
    const RequestResult changed = request([&] { return m_server->changeFolder(path); });
    if (!changed.ok())
        return changed;
    const FolderResult where = request([this] { return m_server->currentFolder(); });
    if (where.ok())
        m_serverFolder = where.folder;
    return where;
}

RequestResult ServerSession::enterServerFolder(const QString &folder)
{
    const QString path = folder.isEmpty() ? QStringLiteral("/") : folder;
    const RequestResult entered = request([&] { return m_server->changeFolder(path); });
    if (entered.ok())
        m_serverFolder.clear();
    return entered;
}

bool ServerSession::isInLoginFolder() const
{
    if (m_serverFolder.isEmpty() || m_loginFolder.isEmpty())
        return false;
    return m_serverFolder == m_loginFolder || m_serverFolder + u'/' == m_loginFolder;
}

ListingResult ServerSession::readServerFolder()
{
    if (!speaksFtp())
        return request([this] { return m_sftpServer.longListing(QStringLiteral(".")); });
    const RequestResult type = request([this] { return m_client.setType(ftp::TransferType::Ascii); });
    if (!type.ok()) {
        ListingResult failed;
        static_cast<RequestResult &>(failed) = type;
        return failed;
    }
    ftp::ListOptions options;
    options.all = m_context.project.config.listAll;
    options.showLines = true;
    return request([&] { return m_client.list(QString(), options); });
}

TransferResult ServerSession::download(const QString &serverName, const QString &localName)
{
    return request([&] { return m_server->download(serverName, localName); });
}

TransferResult ServerSession::resumeDownload(const QString &serverName, const QString &localName)
{
    DownloadOptions options;
    options.resume = true;
    return request([&] { return m_server->download(serverName, localName, options); });
}

RequestResult ServerSession::renameServerFile(const QString &oldName, const QString &newName,
                                           const std::function<void(const QString &)> &renamed)
{
    if (newName.isEmpty()) {
        RequestResult refused;
        refused.code = 501;
        refused.errorText = QStringLiteral("501 Kein neuer Name");
        refused.category = ErrorCategory::Permanent;
        return refused;
    }
    const RequestResult done = request([&] { return m_server->rename(oldName, newName); });
    if (done.ok()) {
        if (renamed)
            renamed(newName);
    } else {
        m_messages.showInformation(oldName + QStringLiteral(" konnte nicht umbenannt werden"));
    }
    return done;
}

void ServerSession::disconnectClient()
{
    emit disconnectEnabledChanged(false);
    m_context.runControl.abortFlag().clear();
    m_engine->abort();
    emit fileListModeRequested();
}

void ServerSession::endConnection()
{
    if (m_engine->connected())
        m_engine->abort();
    m_passphrase.clear();
    m_passphraseKeyFile.clear();
    clearState();
    emit disconnectEnabledChanged(false);
}

void ServerSession::stop()
{
    m_context.runControl.abortFlag().set();
    if (m_connecting) {
        clearState();
        m_engine->abort();
    }
}

void ServerSession::clearState()
{
    m_connecting = false;
    m_sessionOpen = false;
    m_loggedIn = false;
}

void ServerSession::onSessionConnected(int error)
{
    if (error != 0)
        return;
    m_sessionOpen = true;
    m_otherTraffic = 0;
    emit sessionOpened();
}

void ServerSession::onSessionClosed(int error)
{
    clearState();
    m_context.runControl.abortFlag().set();
    emit disconnectEnabledChanged(false);
    emit sessionClosing(error);
    m_context.busy.endBusy();
    emit fileListModeRequested();
    m_context.runControl.abortFlag().clear();
}

} // namespace loftwing
