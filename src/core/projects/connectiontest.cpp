#include "core/projects/connectiontest.h"

#include "core/base/messages.h"
#include "core/projects/connectionplan.h"

namespace loftwing {

ConnectionTest::ConnectionTest(Messages &messages, QObject *parent)
    : QObject(parent), m_messages(messages)
{
    m_client.setWaitContext(&m_abortFlag, {});
    m_sftpClient.setWaitContext(&m_abortFlag, {});
    connect(&m_client, &ftp::FtpClient::display, this, &ConnectionTest::log);
    connect(&m_sftpClient, &sftp::SftpClient::display, this, &ConnectionTest::log);
    connect(&m_client, &ftp::FtpClient::certificateTrusted, this, &ConnectionTest::certificateTrusted);
}

ConnectionTest::~ConnectionTest()
{
    // Whoever listened may be going away too: nothing is reported any more.
    m_stopped = true;
    blockSignals(true);
    m_client.abort();
    m_sftpClient.abort();
}

void ConnectionTest::setWaitHook(WaitHook hook)
{
    m_client.setWaitContext(&m_abortFlag, hook);
    m_sftpClient.setWaitContext(&m_abortFlag, std::move(hook));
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
        RemoteEngine &engine = prepareClient(fields);
        engine.abort();
        log(QStringLiteral(" "));
        const RequestResult result =
            &engine == &m_client ? m_client.testConnection() : m_sftpClient.testConnection();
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
    m_sftpClient.abort();
}

RemoteEngine &ConnectionTest::prepareClient(const ProjectCheckFields &fields)
{
    const ConnectionPlan plan = connectionPlanFor(fields);
    if (plan.protocol == ServerProtocol::Sftp) {
        m_sftpClient.settings() = plan.ssh;
        log(QStringLiteral("Protokoll       : SFTP"));
        log(QStringLiteral("Verbindungs Typ : ") + plan.routeName);
        return m_sftpClient;
    }
    m_client.settings() = plan.settings;
    if (plan.kind == ConnectionKind::Proxy || plan.kind == ConnectionKind::ProxyOld) {
        log(QStringLiteral("|Verbindungs Typ : Proxy"));
        log(QStringLiteral("Proxy           : ") + plan.settings.proxyServer);
        log(QStringLiteral("Proxy Port      : ") + plan.settings.proxyPort);
    } else {
        log(QStringLiteral("Verbindungs Typ : ") + plan.routeName);
    }
    return m_client;
}

} // namespace loftwing
