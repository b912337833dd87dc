#pragma once

#include "core/base/abortflag.h"
#include "core/base/waithook.h"
#include "core/ftp/ftpclient.h"
#include "core/sftp/sftpclient.h"
#include "core/projects/projectcheck.h"

#include <QDateTime>
#include <QObject>

#include <functional>

namespace loftwing {

class Messages;

// The connection test of the project manager: checks the entered fields, connects with them
// through a client of its own (log in, SYST, QUIT; over SFTP the login and the goodbye) and reports every step as a time-stamped log
// line. Nothing is stored. The test blocks while it runs and calls the wait hook between its
// waits, so stop() can be called from a button meanwhile.
class ConnectionTest : public QObject
{
    Q_OBJECT

public:
    explicit ConnectionTest(Messages &messages, QObject *parent = nullptr);
    ~ConnectionTest() override;

    // Called between the short waits of the test; the window processes its events here.
    void setWaitHook(WaitHook hook);
    // Asked about a certificate that fails verification and is not among the fields' trusted
    // ones; without one such a certificate fails the test.
    void setCertificateTrust(ftp::CertificateTrust *trust) { m_client.setCertificateTrust(trust); }
    // Asked about an SFTP server's host key that the known-hosts file does not hold; without one
    // such a key fails the test.
    void setHostKeyTrust(sftp::HostKeyTrust *trust) { m_sftpClient.setHostKeyTrust(trust); }
    // The dial-up step, run before connecting when the fields ask for dial-up.
    std::function<void()> dialUp;
    // The time of the log stamps; tests set their own.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // Runs the test with the fields. When the check finds something missing, the findings are
    // shown in a box that closes itself and nothing else happens. True when the login, SYST and
    // QUIT went through.
    bool run(const ProjectCheckFields &fields);
    // "Verbindungstest beenden": clears the log and aborts a running test; nothing more is logged
    // for that test.
    void stop();
    bool isRunning() const { return m_running; }

    // A log line as the test panel shows it: "hh:mm:ss zzz text".
    static QString stampedLine(const QDateTime &time, const QString &text);

signals:
    // The check passed and the test begins: the panel covers the settings and empties its log.
    void started();
    void lineLogged(const QString &stampedLine);
    void logCleared();
    void finished(bool success);
    // The user trusted a certificate during the test; the fields should keep its fingerprint.
    void certificateTrusted(const QString &fingerprint);

private:
    void log(const QString &text);
    // The client of the fields' protocol takes their connection plan; the way to the server is
    // logged.
    RemoteEngine &prepareClient(const ProjectCheckFields &fields);

    Messages &m_messages;
    ftp::FtpClient m_client;
    sftp::SftpClient m_sftpClient;
    AbortFlag m_abortFlag;
    bool m_running = false;
    bool m_stopped = false;
};

} // namespace loftwing
