// FtpClient: the connection to the server (directly, through an FTP proxy or a SOCKS server),
// TLS on the control connection, the login steps, the connection test and QUIT.
#include "core/ftp/ftpclient.h"

#include "core/ftp/ftpaddressparsers.h"
#include "core/ftp/ftpconnector.h"
#include "core/ftp/ftpcontrolchannel.h"
#include "core/ftp/ftpdatachannel.h"
#include "core/ftp/ftptls.h"
#include "core/ftp/ftpwait.h"
#include "core/ftp/socksconnector.h"

namespace loftwing::ftp {

namespace {

// Implicit TLS is not counted here; only the modes that negotiate with an AUTH command after
// connecting are.
bool isExplicitTls(SslType type)
{
    return type == SslType::AuthTls || type == SslType::AuthSsl;
}

bool throughSocks(ConnectionType type)
{
    // Every type other than Direct and FtpProxy counts as SOCKS, so a type added to ConnectionType
    // is treated as SOCKS unless it is listed here.
    return type != ConnectionType::Direct && type != ConnectionType::FtpProxy;
}

SocksVersion socksVersion(ConnectionType type)
{
    switch (type) {
    case ConnectionType::Socks4:
        return SocksVersion::Socks4;
    case ConnectionType::Socks4A:
        return SocksVersion::Socks4A;
    case ConnectionType::Socks5NoAuth:
        return SocksVersion::Socks5NoAuth;
    // Every other type falls to Socks5; in this code socksVersion is only reached after viaSocks()
    // is true.
    default:
        return SocksVersion::Socks5;
    }
}

// Where the control connection goes first: the server, the FTP proxy or the SOCKS server.
struct Endpoint
{
    QString host;
    // The port is kept as entered text; parsePortSetting turns it into a number, and doOpen treats
    // 0 as invalid.
    QString port;
};

Endpoint controlEndpoint(const FtpSettings &settings)
{
    if (settings.connectionType == ConnectionType::FtpProxy)
        return {settings.proxyServer, settings.proxyPort};
    if (throughSocks(settings.connectionType))
        return {settings.socksServer, settings.socksPort};
    return {settings.hostName, settings.port};
}

// With explicit TLS chosen the login waits for a protected connection: the password never goes
// out in clear, not even when AUTH was refused.
FtpResult loginGuard(const FtpSettings &settings, const FtpControlChannel &control)
{
    if (isExplicitTls(settings.sslType) && !control.isEncrypted())
        return FtpResult::permanentFailure(
            kCodeFailure, QStringLiteral("426 Anmeldung ohne TLS abgelehnt: AUTH war nicht erfolgreich"));
    return FtpResult::success();
}

} // namespace

RequestResult FtpClient::open()
{
    return runRequest(FtpRequest::Open, [this] { return doOpen(); });
}

LoginResult FtpClient::logIn()
{
    LoginResult result;
    // Any TLS mode runs the TLS step first. If it fails, the login stops there and step records
    // Auth so the caller sees which stage failed.
    if (m_settings.sslType != SslType::None) {
        runRequest(FtpRequest::Auth, result, [this] { return doTlsBeforeLogin(); });
        if (!result.ok()) {
            result.step = FtpRequest::Auth;
            return result;
        }
    }
    // This is read before the credentials are sent, so secured tells whether USER and PASS went
    // over an encrypted control connection.
    const bool secured = encrypted();
    runRequest(FtpRequest::Login, result, [this] { return doCredentials(); });
    result.step = FtpRequest::Login;
    result.secured = secured;
    return result;
}

RequestResult FtpClient::quit()
{
    return runRequest(FtpRequest::Quit, [this] { return doQuit(); });
}

RequestResult FtpClient::testConnection()
{
    // The whole session runs as one request: connect, TLS, login, SYST, QUIT, each only if the
    // step before succeeded.
    return runRequest(FtpRequest::ConnectionTest, [this] {
        FtpResult result = doOpen();
        if (result.ok())
            result = doTlsBeforeLogin();
        if (result.ok())
            result = doCredentials();
        if (result.ok())
            result = doSyst();
        if (result.ok())
            result = doQuit();
        // A failure after the connection was opened drops it, so a failed test leaves no session
        // behind; on success doQuit has already dropped it.
        if (!result.ok() && m_sessionOpen)
            dropSession(0);
        return result;
    });
}

bool FtpClient::viaSocks() const
{
    return throughSocks(m_settings.connectionType);
}

QString FtpClient::verifyName() const
{
    return m_settings.connectionType == ConnectionType::FtpProxy ? m_settings.proxyServer : m_settings.hostName;
}

DataRoute FtpClient::dataRoute() const
{
    DataRoute route;
    // Without SOCKS, data connections go to the address the control connection reached; a PASV
    // reply naming another address is only logged.
    if (!viaSocks()) {
        route.addresses.append(m_peerAddress);
        return route;
    }
    route.throughSocks = true;
    // SOCKS routing reuses the SOCKS server addresses saved in connectControl. targetHost is the
    // FTP server's name, handed to the SOCKS server.
    route.addresses = m_socksAddresses;
    route.socksPort = parsePortSetting(m_settings.socksPort);
    route.socks.version = socksVersion(m_settings.connectionType);
    route.socks.server = m_settings.socksServer;
    route.socks.port = route.socksPort;
    route.socks.user = m_settings.socksUser;
    route.socks.password = m_settings.socksPassword;
    route.targetHost = m_settings.hostName;
    return route;
}

FtpResult FtpClient::connectControl(const QString &host, quint16 port)
{
    setState(FtpState::Lookup);
    QList<QHostAddress> addresses;
    // host is the first hop from controlEndpoint, so with SOCKS this resolves the SOCKS server and
    // not the FTP server.
    FtpResult result = resolveHost(host, *m_wait, addresses);
    if (!result.ok())
        return result;
    debug(QStringLiteral("%1 ist %2").arg(host, addresses.first().toString()));
    setState(FtpState::Connecting);
    result = connectTcp(m_control->socket(), addresses, port, *m_wait);
    // Direct and FTP proxy connections are complete once TCP is up; only SOCKS needs the handshake
    // below.
    if (!result.ok() || !viaSocks())
        return result;
    // These addresses are saved before dataRoute is called, so this route and every later passive
    // data route reach the same SOCKS server.
    m_socksAddresses = addresses;
    const DataRoute route = dataRoute();
    // Over the TCP connection already open, the SOCKS server is asked for the FTP server's host
    // name and port taken from the settings.
    const SocksResult socks = socksConnect(m_control->socket(), route.socks, m_settings.hostName,
                                           parsePortSetting(m_settings.port), m_wait->context());
    if (!socks.ok)
        return {socks.errorCode, socks.errorText};
    return FtpResult::success();
}

FtpResult FtpClient::doOpen()
{
    // Opening again replaces a live session: the old one is dropped before its channel object is
    // replaced.
    if (m_control && m_sessionOpen)
        dropSession(0);
    // A fresh channel is built for every open. Whether any TLS mode is set is passed in, and
    // secureControl fails when the channel offers no TLS socket.
    m_control = std::make_unique<FtpControlChannel>([this](const QString &line) { emit display(line); },
                                                    m_settings.sslType != SslType::None);
    connect(&m_control->socket(), &QAbstractSocket::disconnected, this, &FtpClient::onControlDisconnected);
    // Counters, certificate details and the peer address belong to one session. They are reset
    // before connecting, so a failed connect shows none of the previous session's values.
    m_totalSent = 0;
    m_totalReceived = 0;
    m_certificateFingerprint.clear();
    m_peerCertificate = CertificateInfo();
    m_peerAddress = QHostAddress();

    const Endpoint endpoint = controlEndpoint(m_settings);
    const quint16 port = parsePortSetting(endpoint.port);
    // Both the first hop's port and the server's port must parse to nonzero, since the server port
    // is also sent in the SOCKS request and the proxy user name. For example, proxy port 8021 with
    // server port "abc" fails with 10043 before anything connects.
    FtpResult result = port == 0 || parsePortSetting(m_settings.port) == 0
                           ? FtpResult{10043, QStringLiteral("Ungültiger Port")}
                           : connectControl(endpoint.host, port);
    // On failure the channel is aborted, the state becomes Closed and sessionConnected carries the
    // error code; m_sessionOpen stays false.
    if (!result.ok()) {
        m_control->abort();
        setState(FtpState::Closed);
        emit sessionConnected(result.code);
        return result;
    }
    QAbstractSocket &socket = m_control->socket();
    // LowDelayOption disables Nagle's algorithm so short commands go out at once; KeepAliveOption
    // has the system probe an idle connection.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    // With SOCKS this is the SOCKS server's address, which is why dataRoute uses the saved SOCKS
    // addresses in that case.
    m_peerAddress = socket.peerAddress();
    m_sessionOpen = true;
    setState(FtpState::Connected);
    emit sessionConnected(0);

    // With implicit TLS the handshake comes before any read, so even the greeting arrives
    // encrypted. The explicit modes read the greeting in clear and negotiate later, in logIn.
    if (m_settings.sslType == SslType::Implicit) {
        result = secureControl();
        if (!result.ok())
            return result;
    }
    return readGreeting();
}

FtpResult FtpClient::readGreeting()
{
    setState(FtpState::AwaitingGreeting);
    FtpReply greeting;
    do {
        const FtpResult result = m_control->readReply(greeting, *m_wait);
        if (!result.ok())
            return result;
        noteReply(greeting);
    } while (greeting.isPreliminary()); // 120: ready in a few minutes
    // A negative greeting ends the session at once and returns the server's code and text.
    if (!greeting.isPositive()) {
        dropSession(0);
        return {greeting.code, greeting.text()};
    }
    return FtpResult::success();
}

FtpResult FtpClient::secureControl()
{
    QSslSocket *socket = m_control->tlsSocket();
    // With no TLS socket the session is dropped and the failure is marked permanent.
    if (!socket) {
        dropSession(0);
        return FtpResult::permanentFailure(kCodeFailure,
                                           QStringLiteral("426 Die Verbindung wurde ohne TLS aufgebaut"));
    }
    // The handshake uses verifyName() and the chain is then checked separately. Any failure in
    // either drops the session, so no unencrypted session is left to continue.
    socket->setSslConfiguration(tlsConfiguration());
    FtpResult result = tlsHandshake(*socket, verifyName(), *m_wait);
    if (result.ok())
        result = verifyServerCertificate();
    if (!result.ok()) {
        dropSession(0);
        return result;
    }
    // PBSZ and PROT are still owed at this point; doProtection clears this flag once both succeed.
    m_protectionPending = true;
    return result;
}

FtpResult FtpClient::verifyServerCertificate()
{
    const QSslSocket &socket = *m_control->tlsSocket();
    const QSslCertificate certificate = socket.peerCertificate();
    // The fingerprint and description are stored even for a certificate that is then rejected, so
    // they can be displayed below.
    const QList<QSslError> errors = verifyCertificateChain(socket.peerCertificateChain(), verifyName());
    m_certificateFingerprint = certificateFingerprint(certificate);
    m_peerCertificate = describeCertificate(certificate, errors);
    // Any session protocol other than TLS 1.2 is labelled 1.3 in this debug line.
    debug(QStringLiteral("TLS %1, Zertifikat %2, SHA-256 %3")
              .arg(socket.sessionProtocol() == QSsl::TlsV1_2 ? QStringLiteral("1.2") : QStringLiteral("1.3"),
                   m_peerCertificate.subject, m_certificateFingerprint));
    // A chain with errors is still accepted when its SHA-256 fingerprint is already in
    // trustedFingerprints. Otherwise the details are displayed and m_certificateTrust, if set,
    // decides.
    bool trusted = errors.isEmpty() || fingerprintListed(m_settings.trustedFingerprints, m_certificateFingerprint);
    if (!trusted) {
        emit display(QStringLiteral("! Zertifikat nicht überprüfbar: ") + m_peerCertificate.problems.join(QStringLiteral("; ")));
        emit display(QStringLiteral("! Inhaber: ") + m_peerCertificate.subject + QStringLiteral(", Aussteller: ")
                     + m_peerCertificate.issuer);
        emit display(QStringLiteral("! SHA-256: ") + m_certificateFingerprint);
        if (m_certificateTrust && m_certificateTrust->trustCertificate(m_peerCertificate)) {
            trusted = true;
            // The accepted fingerprint is added to the settings, so a reconnect through this
            // client accepts it without asking again, and it is announced with certificateTrusted.
            m_settings.trustedFingerprints.append(m_certificateFingerprint);
            emit certificateTrusted(m_certificateFingerprint);
        }
    }
    if (!trusted)
        return FtpResult::permanentFailure(kCodeFailure, QStringLiteral("426 Zertifikat des Servers nicht vertrauenswürdig"));
    emit sslHandshakeDone();
    return FtpResult::success();
}

FtpResult FtpClient::doAuth()
{
    FtpResult result = requireConnection();
    if (!result.ok())
        return result;
    if (m_control->isEncrypted()) {
        // Implicit TLS (or a second AUTH): the connection is already protected.
        return m_dataProtected ? FtpResult::success() : doProtection();
    }
    const QString command = m_settings.sslType == SslType::AuthSsl ? QStringLiteral("AUTH SSL")
                                                                         : QStringLiteral("AUTH TLS");
    // Both 234 and 334 count as consent to start TLS. Any other reply returns with the connection
    // unencrypted, and logIn then stops before sending credentials.
    result = commandStep(command, [](int code) { return code == 234 || code == 334; });
    if (!result.ok())
        return result;
    // Bytes still unread from before the handshake are thrown away, so none of them are later
    // taken for a reply.
    m_control->discardUnread();
    result = secureControl();
    if (!result.ok())
        return result;
    // Before the login some servers refuse PBSZ/PROT; then they follow before the first transfer.
    const FtpResult protection = doProtection();
    // Only abort and timeout from PBSZ or PROT end this step. After any other refusal
    // m_dataProtected stays false, and prepareTransfer sends them again before the first transfer.
    if (!protection.ok() && (protection.code == kCodeAborted || protection.code == kCodeTimedOut))
        return protection;
    return FtpResult::success();
}

FtpResult FtpClient::doTlsBeforeLogin()
{
    if (m_settings.sslType == SslType::None)
        return FtpResult::success();
    const FtpResult result = doAuth();
    // With implicit TLS the connection is protected already; a server that refuses PBSZ/PROT
    // before the login gets them again before the first transfer.
    if (!result.ok() && m_settings.sslType == SslType::Implicit && encrypted() && result.code != kCodeAborted
        && result.code != kCodeTimedOut)
        return FtpResult::success();
    return result;
}

FtpResult FtpClient::doProtection()
{
    // PROT P goes out only after PBSZ 0 was accepted, and both flags change only when both were
    // accepted.
    FtpResult result = commandStep(QStringLiteral("PBSZ 0"), isPositiveCode);
    if (result.ok())
        result = commandStep(QStringLiteral("PROT P"), isPositiveCode);
    if (result.ok()) {
        m_dataProtected = true;
        m_protectionPending = false;
    }
    return result;
}

FtpResult FtpClient::doUser()
{
    FtpResult result = requireConnection();
    if (result.ok())
        result = loginGuard(m_settings, *m_control);
    if (!result.ok())
        return result;
    QString user = m_settings.userName;
    if (m_settings.connectionType == ConnectionType::FtpProxy) {
        // Through an FTP proxy the target travels in the user name as user@host, with :port added
        // unless the port is 21 or "ftp". For example, user u, host h and port 2121 give USER
        // u@h:2121.
        user += QLatin1Char('@') + m_settings.hostName;
        const QString port = m_settings.port.trimmed();
        if (port != QLatin1String("21") && port.compare(QLatin1String("ftp"), Qt::CaseInsensitive) != 0)
            user += QLatin1Char(':') + port;
    }
    result = checkArgument(user);
    if (!result.ok())
        return result;
    // USER alone can finish the login with 230; 331 or 332 asks for PASS or ACCT, which
    // doCredentials chooses from the recorded reply code.
    return commandStep(QStringLiteral("USER ") + user, [](int code) { return code == 230 || code == 331 || code == 332; });
}

FtpResult FtpClient::doPass()
{
    FtpResult result = requireConnection();
    if (result.ok())
        result = loginGuard(m_settings, *m_control);
    // checkArgument runs only for a password holding a line break, which would otherwise split the
    // command; an empty password is sent as it is.
    if (result.ok() && holdsLineBreak(m_settings.password))
        result = checkArgument(m_settings.password);
    if (!result.ok())
        return result;
    // commandStep gets a fixed text in place of the command, the same one raw() uses for a quoted
    // PASS.
    return commandStep(QStringLiteral("PASS ") + m_settings.password,
                       [](int code) { return code == 230 || code == 202 || code == 332; },
                       QStringLiteral("Sende Passwort"));
}

FtpResult FtpClient::doAcct()
{
    FtpResult result = requireConnection();
    if (result.ok())
        result = loginGuard(m_settings, *m_control);
    if (result.ok())
        result = checkArgument(m_settings.account);
    if (!result.ok())
        return result;
    return commandStep(QStringLiteral("ACCT ") + m_settings.account,
                       [](int code) { return code == 230 || code == 202 || code == 331; });
}

FtpResult FtpClient::doCredentials()
{
    // RFC 959's login: USER is answered 230 (in), 331 (PASS next) or 332 (ACCT next); PASS 230 or
    // 202 (in), or 332; ACCT 230 or 202 (in), or 331 from servers that ask for the password only
    // after the account. Anything else ends the login with that reply. The steps are bounded so
    // that a server asking in a circle cannot keep the login going.
    enum class Step { User, Pass, Acct };
    Step step = Step::User;
    // Take a server that answers USER 331, PASS 332, ACCT 331 and then keeps going. Rounds 0 to 5
    // run User, Pass, Acct, Pass, Acct, Pass, after which the loop ends with the last 332 reply.
    for (int round = 0; round < 6; ++round) {
        const FtpResult result = step == Step::User ? doUser() : step == Step::Pass ? doPass() : doAcct();
        if (!result.ok())
            return result;
        // The step functions return ok for every code they accept, so the actual code is read from
        // m_replyCode, the last reply's code.
        const int code = m_replyCode;
        // 202 means logged in only after PASS or ACCT; USER's own check does not accept 202
        // anyway.
        if (code == 230 || (code == 202 && step != Step::User))
            return FtpResult::success();
        // A code that would repeat the current step, such as 331 after PASS, ends the login with
        // that reply rather than sending the same command again.
        if (code == 331 && step != Step::Pass)
            step = Step::Pass;
        else if (code == 332 && step != Step::Acct)
            step = Step::Acct;
        else
            return {code, m_replyText};
    }
    return {m_replyCode, m_replyText};
}

FtpResult FtpClient::doQuit()
{
    FtpResult result = requireConnection();
    if (!result.ok())
        return result;
    FtpReply reply;
    result = exchange(QStringLiteral("QUIT"), reply);
    // The connection is closed and the session dropped whatever QUIT returned, so quit never
    // leaves the client half-connected.
    m_control->close(*m_wait);
    dropSession(0);
    if (!result.ok())
        return result;
    // A non-positive QUIT reply is still reported as a failure, even though the session is already
    // gone.
    return reply.isPositive() ? FtpResult::success() : FtpResult{reply.code, reply.text()};
}

} // namespace loftwing::ftp
