#include "core/projects/connectiontest.h"

#include "core/base/messages.h"

namespace loftwing {

using ftp::ConnectionType;
using ftp::SslType;

namespace {

SslType sslTypeOf(int index)
{
    switch (index) {
    case 1: return SslType::sslTypeAuthTls;
    case 2: return SslType::sslTypeAuthSsl;
    case 3: return SslType::sslTypeImplizit;
    default: return SslType::sslTypeNone;
    }
}

// An empty port field means the usual port of the proxy kind.
QString portOrDefault(const QString &field, const char *fallback)
{
    const QString port = field.trimmed();
    return port.isEmpty() ? QString::fromLatin1(fallback) : port;
}

} // namespace

ConnectionTest::ConnectionTest(Messages &messages, QObject *parent)
    : QObject(parent), m_messages(messages)
{
    m_client.setWaitContext(&m_abortFlag, {});
    connect(&m_client, &ftp::FtpClient::display, this, &ConnectionTest::log);
    connect(&m_client, &ftp::FtpClient::certificateTrusted, this, &ConnectionTest::certificateTrusted);
}

ConnectionTest::~ConnectionTest()
{
    // Whoever listened may be going away too: nothing is reported any more.
    m_stopped = true;
    blockSignals(true);
    m_client.abort();
}

void ConnectionTest::setWaitHook(WaitHook hook)
{
    m_client.setWaitContext(&m_abortFlag, std::move(hook));
}

QString ConnectionTest::stampedLine(const QDateTime &time, const QString &text)
{
    return time.time().toString(QStringLiteral("hh:mm:ss zzz")) + u' ' + text;
}

void ConnectionTest::log(const QString &text)
{
    if (m_stopped)
        return;
    emit lineLogged(stampedLine(clock(), text));
}

bool ConnectionTest::run(const ProjectCheckFields &fields)
{
    if (m_running)
        return false;
    const ProjectCheckReport check = checkConnectionFields(fields);
    if (!check.ok()) {
        m_messages.showInformation(check.text, 10);
        return false;
    }

    m_running = true;
    m_stopped = false;
    m_abortFlag.clear();
    emit started();
    emit logCleared();

    // The project asks for a dial-up line: make it before connecting, as the real connection does.
    if (fields.dialUp && dialUp)
        dialUp();

    bool success = false;
    if (!m_stopped) {
        prepareClient(fields);
        m_client.abort();
        log(QStringLiteral(" "));
        const ftp::RequestResult result = m_client.testConnection();
        success = result.ok();
        if (success)
            log(QStringLiteral("Prüfung erfolgreich"));
        else
            log(QStringLiteral("Fehler ") + result.errorText);
    }
    m_running = false;
    emit finished(success);
    return success;
}

void ConnectionTest::stop()
{
    m_stopped = true;
    emit logCleared();
    m_abortFlag.set();
    m_client.abort();
}

void ConnectionTest::prepareClient(const ProjectCheckFields &fields)
{
    ftp::FtpSettings &settings = m_client.settings();
    settings.hostName = fields.host.trimmed();
    settings.userName = fields.user.trimmed();
    settings.passWord = fields.password.trimmed();
    settings.port = fields.port.trimmed();
    settings.timeout = fields.timeout.trimmed().toInt();
    applyConnectionType(fields);
    settings.dataPortRangeStart = 0;
    settings.dataPortRangeEnd = 0;
    settings.sslType = sslTypeOf(fields.sslType);
    settings.trustedFingerprints = fields.trustedFingerprints;
}

void ConnectionTest::applyConnectionType(const ProjectCheckFields &fields)
{
    ftp::FtpSettings &settings = m_client.settings();
    auto socks = [&](ConnectionType type, const QString &name) {
        log(QStringLiteral("Verbindungs Typ : ") + name);
        settings.connectionType = type;
        settings.socksPort = portOrDefault(fields.proxyPort, "1080");
        settings.socksServer = fields.proxy;
        if (type == ConnectionType::ftpSocks5na) {
            settings.socksPassword.clear();
            settings.socksUserCode.clear();
        } else {
            settings.socksPassword = fields.proxyPassword;
            settings.socksUserCode = fields.proxyUser;
        }
    };

    switch (fields.connectionType) {
    case ConnectionKind::Direct:
        settings.connectionType = ConnectionType::ftpDirect;
        settings.passive = false;
        log(QStringLiteral("Verbindungs Typ : Direkt"));
        break;
    case ConnectionKind::DirectPassive:
        settings.connectionType = ConnectionType::ftpDirect;
        settings.passive = true;
        log(QStringLiteral("Verbindungs Typ : Direkt Passiv"));
        break;
    case ConnectionKind::Proxy:
    case ConnectionKind::ProxyOld:
        settings.connectionType = ConnectionType::ftpProxy;
        settings.passive = true;
        // A SOCKS password left from an earlier test is the proxy's part of the password.
        if (!settings.socksPassword.isEmpty())
            settings.passWord = settings.socksPassword + u'@' + settings.passWord;
        settings.proxyPort = portOrDefault(fields.proxyPort, "21");
        settings.proxyServer = fields.proxy;
        log(QStringLiteral("|Verbindungs Typ : Proxy"));
        log(QStringLiteral("Proxy           : ") + settings.proxyServer);
        log(QStringLiteral("Proxy Port      : ") + settings.proxyPort);
        break;
    case ConnectionKind::Socks4: socks(ConnectionType::ftpSocks4, QStringLiteral("SOCKS4")); break;
    case ConnectionKind::Socks4A: socks(ConnectionType::ftpSocks4A, QStringLiteral("SOCKS4A")); break;
    case ConnectionKind::Socks5: socks(ConnectionType::ftpSocks5, QStringLiteral("SOCKS5")); break;
    case ConnectionKind::Socks5NoAuth:
        socks(ConnectionType::ftpSocks5na, QStringLiteral("SOCKS5 Ohne Anmeldung"));
        break;
    }
}

} // namespace loftwing
