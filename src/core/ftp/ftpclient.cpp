#include "core/ftp/ftpclient.h"

#include "core/ftp/errortexts.h"
#include "core/ftp/ftpaddressparsers.h"
#include "core/ftp/ftpconnector.h"
#include "core/ftp/ftpcontrolchannel.h"
#include "core/ftp/ftpdatachannel.h"
#include "core/ftp/ftptls.h"
#include "core/ftp/ftpwait.h"
#include "core/ftp/socksconnector.h"

namespace loftwing::ftp {

namespace {

bool isExplicitTls(SslType type)
{
    return type == SslType::sslTypeAuthTls || type == SslType::sslTypeAuthSsl;
}

SocksVersion socksVersion(ConnectionType type)
{
    switch (type) {
    case ConnectionType::ftpSocks4:
        return SocksVersion::Socks4;
    case ConnectionType::ftpSocks4A:
        return SocksVersion::Socks4A;
    case ConnectionType::ftpSocks5na:
        return SocksVersion::Socks5NoAuth;
    default:
        return SocksVersion::Socks5;
    }
}

// With explicit TLS chosen the login waits for a protected connection: the password never goes
// out in clear, not even when AUTH was refused.
FtpResult loginGuard(const FtpSettings &settings, const FtpControlChannel &control)
{
    if (isExplicitTls(settings.sslType) && !control.socket().isEncrypted())
        return {kCodeFailure, QStringLiteral("426 Anmeldung ohne TLS abgelehnt: AUTH war nicht erfolgreich")};
    return FtpResult::success();
}

} // namespace

QString requestName(FtpRequest request)
{
    static const char *const names[] = {"Open", "User", "Pass", "Acct", "Auth", "Type", "Cwd",
                                        "Pwd", "Size", "Mkd", "Rmd", "Dele", "Rename", "Put",
                                        "RestPut", "Append", "Get", "RestGet", "Dir", "DirAll",
                                        "Feat", "Syst", "Quote", "ConnectionTest", "Abort", "Quit"};
    return QString::fromLatin1(names[static_cast<int>(request)]);
}

QString stateName(FtpState state)
{
    static const char *const names[] = {"getrennt", "Namensauflösung", "verbinde", "verbunden",
                                        "warte auf Begrüßung", "bereit", "warte auf Antwort",
                                        "Datenübertragung"};
    return QString::fromLatin1(names[static_cast<int>(state)]);
}

FtpClient::FtpClient(QObject *parent)
    : QObject(parent)
{
}

FtpClient::~FtpClient()
{
    // Going away quietly: no signal reaches receivers that may be gone already.
    if (m_control) {
        QObject::disconnect(&m_control->socket(), nullptr, this, nullptr);
        m_control->abort();
    }
}

void FtpClient::setWaitContext(const AbortFlag *abortFlag, WaitHook waitHook)
{
    m_waitContext.abortFlag = abortFlag;
    m_waitContext.waitHook = std::move(waitHook);
}

bool FtpClient::connected() const
{
    return m_control && m_control->isOpen();
}

bool FtpClient::encrypted() const
{
    return connected() && m_control->socket().isEncrypted();
}

void FtpClient::setState(FtpState state)
{
    if (state == m_state)
        return;
    debug(QStringLiteral("Zustand: %1 -> %2").arg(stateName(m_state), stateName(state)));
    m_state = state;
    emit stateChanged(state);
}

void FtpClient::debug(const QString &text)
{
    if (m_debugEnabled)
        emit debugLine(QStringLiteral("* ") + text);
}

void FtpClient::noteReply(const FtpReply &reply)
{
    m_statusCode = reply.code;
    m_lastResponse = reply.text();
}

void FtpClient::dropSession(int error)
{
    const bool wasOpen = m_sessionOpen;
    m_sessionOpen = false;
    if (m_control)
        m_control->abort();
    m_currentType = QChar();
    m_dataProtected = false;
    m_protectionPending = false;
    m_utf8Enabled = false;
    setState(FtpState::Closed);
    if (wasOpen)
        emit sessionClosed(error);
}

void FtpClient::onControlDisconnected()
{
    // While a request runs, it sees the closed connection itself and reports it.
    if (m_busy || !m_sessionOpen)
        return;
    const QAbstractSocket::SocketError error = m_control->socket().error();
    dropSession(error == QAbstractSocket::RemoteHostClosedError ? 0 : winsockError(error));
}

bool FtpClient::runRequest(FtpRequest request, const std::function<FtpResult()> &body)
{
    if (m_busy) {
        // Started from the wait hook while another request waits: refused, nothing is sent.
        m_errorCode = kCodeFailure;
        m_errorText = QStringLiteral("426 Es läuft bereits eine Anfrage");
        emit requestDone(request, m_errorCode);
        return false;
    }
    m_busy = true;
    m_dropped = false;
    m_errorCode = 0;
    m_errorText.clear();
    WaitContext context = m_waitContext;
    context.timeoutMs = m_settings.effectiveTimeoutMs();
    m_wait = std::make_unique<FtpWait>(context, m_dropped);

    const FtpResult result = body();
    if (!result.ok()) {
        m_errorCode = result.code;
        m_errorText = result.text;
        debug(QStringLiteral("%1 fehlgeschlagen: %2 %3").arg(requestName(request)).arg(result.code).arg(result.text));
        // After a timeout, an abort or a broken reply the conversation with the server is out of
        // step: a late reply would be taken for the answer to the next command.
        const bool outOfStep = result.code == kCodeAborted || result.code == kCodeTimedOut;
        if (m_control && (outOfStep || !m_control->isOpen() || m_control->replyBroken())) {
            // A connection the server reset is reported with its Winsock number; one we end, or
            // the server closed in order, without.
            const QAbstractSocket::SocketError error = m_control->socket().error();
            const bool reset = !outOfStep && !m_control->isOpen() && error != QAbstractSocket::RemoteHostClosedError
                               && error != QAbstractSocket::SocketTimeoutError
                               && error != QAbstractSocket::UnknownSocketError;
            dropSession(reset ? winsockError(error) : 0);
        }
    }
    m_busy = false;
    if (m_state != FtpState::Closed)
        setState(connected() ? FtpState::Ready : FtpState::Closed);
    emit requestDone(request, m_errorCode);
    return result.ok();
}

FtpResult FtpClient::requireConnection() const
{
    if (connected())
        return FtpResult::success();
    return {600, QStringLiteral("600 Keine Verbindung zum Server")};
}

FtpResult FtpClient::checkArgument(const QString &argument) const
{
    if (!holdsLineBreak(argument))
        return FtpResult::success();
    const FtpResult refused{kCodeBadArgument,
                            QStringLiteral("501 Zeilenumbruch oder Nullzeichen im Namen abgelehnt")};
    const_cast<FtpClient *>(this)->display(QStringLiteral("! ") + refused.text);
    return refused;
}

FtpResult FtpClient::exchange(const QString &command, FtpReply &reply, const QString &shownAs)
{
    FtpResult result = requireConnection();
    if (!result.ok())
        return result;
    // Replies nobody asked for (a server's notice before it closes) are shown and dropped.
    FtpReply stale;
    while (m_control->pollReply(stale))
        noteReply(stale);
    setState(FtpState::WaitingReply);
    result = m_control->send(command, *m_wait, shownAs);
    if (!result.ok())
        return result;
    result = m_control->readReply(reply, *m_wait);
    if (result.ok())
        noteReply(reply);
    return result;
}

FtpResult FtpClient::commandStep(const QString &command, const std::function<bool(int)> &accepted,
                                 const QString &shownAs)
{
    FtpReply reply;
    const FtpResult result = exchange(command, reply, shownAs);
    if (!result.ok())
        return result;
    if (!accepted(reply.code))
        return {reply.code, reply.text()};
    return FtpResult::success();
}

namespace {

bool positive(int code)
{
    return code >= 200 && code < 300;
}

bool notNegative(int code)
{
    return code >= 100 && code < 400;
}

} // namespace

bool FtpClient::viaSocks() const
{
    const ConnectionType type = m_settings.connectionType;
    return type != ConnectionType::ftpDirect && type != ConnectionType::ftpProxy;
}

QString FtpClient::verifyName() const
{
    return m_settings.connectionType == ConnectionType::ftpProxy ? m_settings.proxyServer : m_settings.hostName;
}

DataRoute FtpClient::dataRoute() const
{
    DataRoute route;
    if (!viaSocks()) {
        route.addresses.append(m_peerAddress);
        return route;
    }
    route.throughSocks = true;
    route.addresses = m_socksAddresses;
    route.socksPort = parsePortSetting(m_settings.socksPort);
    route.socks.version = socksVersion(m_settings.connectionType);
    route.socks.server = m_settings.socksServer;
    route.socks.port = route.socksPort;
    route.socks.user = m_settings.socksUserCode;
    route.socks.password = m_settings.socksPassword;
    route.targetHost = m_settings.hostName;
    return route;
}

FtpResult FtpClient::connectControl(const QString &host, quint16 port)
{
    setState(FtpState::Lookup);
    QList<QHostAddress> addresses;
    FtpResult result = resolveHost(host, *m_wait, addresses);
    if (!result.ok())
        return result;
    debug(QStringLiteral("%1 ist %2").arg(host, addresses.first().toString()));
    setState(FtpState::Connecting);
    result = connectTcp(m_control->socket(), addresses, port, *m_wait);
    if (!result.ok() || !viaSocks())
        return result;
    m_socksAddresses = addresses;
    const DataRoute route = dataRoute();
    const SocksResult socks = socksConnect(m_control->socket(), route.socks, m_settings.hostName,
                                           parsePortSetting(m_settings.port), m_wait->context());
    if (!socks.ok)
        return {socks.errorCode, socks.errorText};
    return FtpResult::success();
}

FtpResult FtpClient::doOpen()
{
    if (m_control && m_sessionOpen)
        dropSession(0);
    m_control = std::make_unique<FtpControlChannel>([this](const QString &line) { emit display(line); });
    connect(&m_control->socket(), &QAbstractSocket::disconnected, this, &FtpClient::onControlDisconnected);
    m_totalSent = 0;
    m_totalReceived = 0;
    m_features.clear();
    m_certificateFingerprint.clear();
    m_peerCertificate = CertificateInfo();
    m_peerAddress = QHostAddress();

    QString host = m_settings.hostName;
    QString portText = m_settings.port;
    if (m_settings.connectionType == ConnectionType::ftpProxy) {
        host = m_settings.proxyServer;
        portText = m_settings.proxyPort;
    } else if (viaSocks()) {
        host = m_settings.socksServer;
        portText = m_settings.socksPort;
    }
    const quint16 port = parsePortSetting(portText);
    FtpResult result = port == 0 || parsePortSetting(m_settings.port) == 0
                           ? FtpResult{10043, QStringLiteral("Ungültiger Port")}
                           : connectControl(host, port);
    if (!result.ok()) {
        m_control->abort();
        setState(FtpState::Closed);
        emit sessionConnected(result.code);
        return result;
    }
    QAbstractSocket &socket = m_control->socket();
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    m_peerAddress = socket.peerAddress();
    m_sessionOpen = true;
    setState(FtpState::Connected);
    emit sessionConnected(0);

    if (m_settings.sslType == SslType::sslTypeImplizit) {
        m_control->socket().setSslConfiguration(tlsConfiguration());
        result = tlsHandshake(m_control->socket(), verifyName(), *m_wait);
        if (result.ok())
            result = verifyServerCertificate();
        if (!result.ok()) {
            dropSession(0);
            return result;
        }
        m_protectionPending = true;
    }
    setState(FtpState::AwaitingGreeting);
    FtpReply greeting;
    do {
        result = m_control->readReply(greeting, *m_wait);
        if (!result.ok())
            return result;
        noteReply(greeting);
    } while (greeting.isPreliminary()); // 120: ready in a few minutes
    if (!greeting.isPositive()) {
        dropSession(0);
        return {greeting.code, greeting.text()};
    }
    return FtpResult::success();
}

FtpResult FtpClient::verifyServerCertificate()
{
    const QSslSocket &socket = m_control->socket();
    const QSslCertificate certificate = socket.peerCertificate();
    const QList<QSslError> errors = verifyCertificateChain(socket.peerCertificateChain(), verifyName());
    m_certificateFingerprint = certificateFingerprint(certificate);
    m_peerCertificate = describeCertificate(certificate, errors);
    debug(QStringLiteral("TLS %1, Zertifikat %2, SHA-256 %3")
              .arg(socket.sessionProtocol() == QSsl::TlsV1_2 ? QStringLiteral("1.2") : QStringLiteral("1.3"),
                   m_peerCertificate.subject, m_certificateFingerprint));
    bool trusted = errors.isEmpty() || fingerprintListed(m_settings.trustedFingerprints, m_certificateFingerprint);
    if (!trusted) {
        emit display(QStringLiteral("! Zertifikat nicht überprüfbar: ") + m_peerCertificate.problems.join(QStringLiteral("; ")));
        emit display(QStringLiteral("! Inhaber: ") + m_peerCertificate.subject + QStringLiteral(", Aussteller: ")
                     + m_peerCertificate.issuer);
        emit display(QStringLiteral("! SHA-256: ") + m_certificateFingerprint);
        if (m_certificateTrust && m_certificateTrust->trustCertificate(m_peerCertificate)) {
            trusted = true;
            m_settings.trustedFingerprints.append(m_certificateFingerprint);
            emit certificateTrusted(m_certificateFingerprint);
        }
    }
    if (!trusted)
        return {kCodeFailure, QStringLiteral("426 Zertifikat des Servers nicht vertrauenswürdig")};
    emit sslHandshakeDone();
    return FtpResult::success();
}

FtpResult FtpClient::doAuth()
{
    FtpResult result = requireConnection();
    if (!result.ok())
        return result;
    if (m_control->socket().isEncrypted()) {
        // Implicit TLS (or a second AUTH): the connection is already protected.
        return m_dataProtected ? FtpResult::success() : doProtection();
    }
    const QString command = m_settings.sslType == SslType::sslTypeAuthSsl ? QStringLiteral("AUTH SSL")
                                                                         : QStringLiteral("AUTH TLS");
    result = commandStep(command, [](int code) { return code == 234 || code == 334; });
    if (!result.ok())
        return result;
    m_control->discardUnread();
    m_control->socket().setSslConfiguration(tlsConfiguration());
    result = tlsHandshake(m_control->socket(), verifyName(), *m_wait);
    if (result.ok())
        result = verifyServerCertificate();
    if (!result.ok()) {
        dropSession(0);
        return result;
    }
    m_protectionPending = true;
    // Before the login some servers refuse PBSZ/PROT; then they follow before the first transfer.
    const FtpResult protection = doProtection();
    if (!protection.ok() && (protection.code == kCodeAborted || protection.code == kCodeTimedOut))
        return protection;
    return FtpResult::success();
}

FtpResult FtpClient::doProtection()
{
    FtpResult result = commandStep(QStringLiteral("PBSZ 0"), positive);
    if (result.ok())
        result = commandStep(QStringLiteral("PROT P"), positive);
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
    if (m_settings.connectionType == ConnectionType::ftpProxy) {
        user += QLatin1Char('@') + m_settings.hostName;
        const QString port = m_settings.port.trimmed();
        if (port != QLatin1String("21") && port.compare(QLatin1String("ftp"), Qt::CaseInsensitive) != 0)
            user += QLatin1Char(':') + port;
    }
    result = checkArgument(user);
    if (!result.ok())
        return result;
    return commandStep(QStringLiteral("USER ") + user, [](int code) { return code == 230 || code == 331 || code == 332; });
}

FtpResult FtpClient::doPass()
{
    FtpResult result = requireConnection();
    if (result.ok())
        result = loginGuard(m_settings, *m_control);
    if (result.ok() && holdsLineBreak(m_settings.passWord))
        result = checkArgument(m_settings.passWord);
    if (!result.ok())
        return result;
    return commandStep(QStringLiteral("PASS ") + m_settings.passWord,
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
    return commandStep(QStringLiteral("ACCT ") + m_settings.account, [](int code) { return code >= 200 && code < 400; });
}

FtpResult FtpClient::doSyst()
{
    return commandStep(QStringLiteral("SYST"), positive);
}

FtpResult FtpClient::doPwd()
{
    FtpReply reply;
    const FtpResult result = exchange(QStringLiteral("PWD"), reply);
    if (!result.ok())
        return result;
    if (reply.code != 257)
        return {reply.code, reply.text()};
    m_dirResult = parsePwdReply(reply.lines.first());
    return FtpResult::success();
}

FtpResult FtpClient::doSize()
{
    m_sizeResult = -1;
    FtpResult result = checkArgument(m_settings.hostFileName);
    if (!result.ok())
        return result;
    FtpReply reply;
    result = exchange(QStringLiteral("SIZE ") + m_settings.hostFileName, reply);
    if (!result.ok())
        return result;
    if (reply.code != 213)
        return {reply.code, reply.text()};
    m_sizeResult = parseSizeReply(reply.lines.first());
    if (m_sizeResult < 0)
        return {kCodeFailure, QStringLiteral("426 Antwort auf SIZE nicht lesbar")};
    return FtpResult::success();
}

FtpResult FtpClient::doFeat()
{
    FtpReply reply;
    FtpResult result = exchange(QStringLiteral("FEAT"), reply);
    if (!result.ok())
        return result;
    if (!reply.isPositive())
        return {reply.code, reply.text()};
    m_features = parseFeatures(reply);
    const bool utf8 = std::any_of(m_features.cbegin(), m_features.cend(), [](const QString &feature) {
        return feature.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
    });
    if (utf8 && !m_utf8Enabled) {
        // Names travel as UTF-8 anyway; this asks servers that default to another code page.
        result = commandStep(QStringLiteral("OPTS UTF8 ON"), notNegative);
        if (result.code == kCodeAborted || result.code == kCodeTimedOut)
            return result;
        m_utf8Enabled = true;
    }
    return FtpResult::success();
}

FtpResult FtpClient::doQuit()
{
    FtpResult result = requireConnection();
    if (!result.ok())
        return result;
    FtpReply reply;
    result = exchange(QStringLiteral("QUIT"), reply);
    m_control->close(*m_wait);
    dropSession(0);
    if (!result.ok())
        return result;
    return reply.isPositive() ? FtpResult::success() : FtpResult{reply.code, reply.text()};
}

bool FtpClient::open()
{
    return runRequest(FtpRequest::Open, [this] { return doOpen(); });
}

bool FtpClient::user()
{
    return runRequest(FtpRequest::User, [this] { return doUser(); });
}

bool FtpClient::pass()
{
    return runRequest(FtpRequest::Pass, [this] { return doPass(); });
}

bool FtpClient::acct()
{
    return runRequest(FtpRequest::Acct, [this] { return doAcct(); });
}

bool FtpClient::auth()
{
    return runRequest(FtpRequest::Auth, [this] { return doAuth(); });
}

bool FtpClient::type()
{
    return runRequest(FtpRequest::Type, [this] {
        const QChar wanted = m_settings.binary ? QLatin1Char('I') : QLatin1Char('A');
        FtpResult result = requireConnection();
        if (!result.ok() || m_currentType == wanted)
            return result; // a type already in force is not sent again
        result = commandStep(QStringLiteral("TYPE ") + wanted, positive);
        if (result.ok())
            m_currentType = wanted;
        return result;
    });
}

bool FtpClient::cwd()
{
    return runRequest(FtpRequest::Cwd, [this] {
        const FtpResult result = checkArgument(m_settings.hostDirName);
        return result.ok() ? commandStep(QStringLiteral("CWD ") + m_settings.hostDirName, positive) : result;
    });
}

bool FtpClient::pwd()
{
    return runRequest(FtpRequest::Pwd, [this] { return doPwd(); });
}

bool FtpClient::size()
{
    return runRequest(FtpRequest::Size, [this] { return doSize(); });
}

bool FtpClient::mkd()
{
    return runRequest(FtpRequest::Mkd, [this] {
        const FtpResult result = checkArgument(m_settings.hostFileName);
        return result.ok() ? commandStep(QStringLiteral("MKD ") + m_settings.hostFileName, positive) : result;
    });
}

bool FtpClient::rmd()
{
    return runRequest(FtpRequest::Rmd, [this] {
        const FtpResult result = checkArgument(m_settings.hostFileName);
        return result.ok() ? commandStep(QStringLiteral("RMD ") + m_settings.hostFileName, positive) : result;
    });
}

bool FtpClient::dele()
{
    return runRequest(FtpRequest::Dele, [this] {
        const FtpResult result = checkArgument(m_settings.hostFileName);
        return result.ok() ? commandStep(QStringLiteral("DELE ") + m_settings.hostFileName, positive) : result;
    });
}

bool FtpClient::rename()
{
    return runRequest(FtpRequest::Rename, [this] {
        FtpResult result = checkArgument(m_settings.hostFileName);
        if (result.ok())
            result = checkArgument(m_settings.localFileName);
        if (result.ok())
            result = commandStep(QStringLiteral("RNFR ") + m_settings.hostFileName, [](int code) { return code == 350; });
        if (result.ok())
            result = commandStep(QStringLiteral("RNTO ") + m_settings.localFileName, positive);
        return result;
    });
}

bool FtpClient::feat()
{
    return runRequest(FtpRequest::Feat, [this] { return doFeat(); });
}

bool FtpClient::syst()
{
    return runRequest(FtpRequest::Syst, [this] { return doSyst(); });
}

bool FtpClient::quote()
{
    return runRequest(FtpRequest::Quote, [this] {
        const QString command = m_settings.localFileName;
        FtpResult result = checkArgument(command);
        if (!result.ok())
            return result;
        const bool password = command.startsWith(QLatin1String("PASS "), Qt::CaseInsensitive);
        return commandStep(command, notNegative, password ? QStringLiteral("Sende Passwort") : QString());
    });
}

bool FtpClient::connectionTest()
{
    return runRequest(FtpRequest::ConnectionTest, [this] {
        FtpResult result = doOpen();
        if (result.ok() && m_settings.sslType != SslType::sslTypeNone)
            result = doAuth();
        // The login chain: USER, then ACCT when 332 asks for it, else PASS; after PASS, ACCT on
        // 332; after ACCT, PASS on 331. Logged in once a 230 (or 202 to PASS) came.
        enum class Next { User, Pass, Acct, Done } next = Next::User;
        bool loggedIn = false;
        for (int step = 0; result.ok() && next != Next::Done && step < 6; ++step) {
            const Next current = next;
            result = current == Next::User ? doUser() : current == Next::Pass ? doPass() : doAcct();
            if (!result.ok()) {
                if (loggedIn && current == Next::Pass)
                    result = FtpResult::success(); // a server that let us in at USER may refuse PASS
                break;
            }
            loggedIn = loggedIn || m_statusCode == 230 || (current == Next::Pass && m_statusCode == 202);
            if (m_statusCode == 332)
                next = Next::Acct;
            else if (current == Next::User)
                next = Next::Pass;
            else if (current == Next::Acct && m_statusCode == 331)
                next = Next::Pass;
            else
                next = Next::Done;
        }
        if (result.ok() && !loggedIn)
            result = {m_statusCode ? m_statusCode : 530, m_lastResponse};
        if (result.ok())
            result = doSyst();
        if (result.ok())
            result = doQuit();
        if (!result.ok() && m_sessionOpen)
            dropSession(0);
        return result;
    });
}

bool FtpClient::abort()
{
    if (m_busy)
        m_dropped = true;
    dropSession(0);
    if (m_control)
        m_control->abort();
    m_errorCode = 0;
    m_errorText.clear();
    emit requestDone(FtpRequest::Abort, 0);
    return true;
}

bool FtpClient::quit()
{
    return runRequest(FtpRequest::Quit, [this] { return doQuit(); });
}

bool FtpClient::put()
{
    return runRequest(FtpRequest::Put, [this] { return doTransfer(TransferKind::Store); });
}

bool FtpClient::restPut()
{
    return runRequest(FtpRequest::RestPut, [this] { return doTransfer(TransferKind::StoreResumed); });
}

bool FtpClient::append()
{
    return runRequest(FtpRequest::Append, [this] { return doTransfer(TransferKind::Append); });
}

bool FtpClient::get()
{
    return runRequest(FtpRequest::Get, [this] { return doTransfer(TransferKind::Retrieve); });
}

bool FtpClient::restGet()
{
    return runRequest(FtpRequest::RestGet, [this] { return doTransfer(TransferKind::RetrieveResumed); });
}

bool FtpClient::dir()
{
    return runRequest(FtpRequest::Dir, [this] { return doTransfer(TransferKind::List); });
}

bool FtpClient::dirAll()
{
    return runRequest(FtpRequest::DirAll, [this] { return doTransfer(TransferKind::ListAll); });
}

} // namespace loftwing::ftp
