#include "support/sshdserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <mutex>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace loftwing::test {

namespace {

constexpr char kAccount[] = "loftwing-sftp";
constexpr char kAccountPassword[] = "Loftwing-Sftp-Test-1";
constexpr int kToolTimeoutMs = 20000;
constexpr int kRestartTimeoutMs = 5000;

// The host keys every server of this test program starts with: made once, copied per server.
QString sharedHostKeyFolder(QString &error)
{
    static QTemporaryDir folder;
    static QString failure;
    static std::once_flag once;
    std::call_once(once, [] {
        if (!folder.isValid()) {
            failure = QStringLiteral("no temporary folder for host keys");
            return;
        }
        for (const char *type : {"ed25519", "rsa"}) {
            failure = generateSshKey(folder.filePath(QStringLiteral("ssh_host_%1_key").arg(QLatin1String(type))),
                                     QLatin1String(type));
            if (!failure.isEmpty())
                return;
        }
    });
    error = failure;
    return folder.path();
}

// The test account, made once on this machine and given the known password on every run (an
// earlier run or another test program may have made it already).
QString ensureAccount()
{
    static QString failure;
    static std::once_flag once;
    std::call_once(once, [] {
        const QString name = QLatin1String(kAccount);
        if (!::getpwnam(kAccount)) {
            const QString made = runTool(QStringLiteral("useradd"),
                                         {QStringLiteral("-M"), QStringLiteral("-d"), QStringLiteral("/nonexistent"),
                                          QStringLiteral("-s"), QStringLiteral("/bin/sh"), name});
            if (!made.isEmpty() && !::getpwnam(kAccount)) {
                failure = made;
                return;
            }
        }
        QProcess chpasswd;
        chpasswd.start(QStringLiteral("chpasswd"), {});
        chpasswd.write(QStringLiteral("%1:%2\n").arg(name, QLatin1String(kAccountPassword)).toUtf8());
        chpasswd.closeWriteChannel();
        if (!chpasswd.waitForFinished(kToolTimeoutMs) || chpasswd.exitCode() != 0)
            failure = QStringLiteral("chpasswd failed: %1").arg(QString::fromLocal8Bit(chpasswd.readAllStandardError()));
    });
    return failure;
}

bool copyPrivate(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QString runTool(const QString &program, const QStringList &arguments, QString *output)
{
    const QString path = findProgram(program);
    if (path.isEmpty())
        return QStringLiteral("%1 is not installed").arg(program);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(path, arguments);
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("%1 did not finish").arg(program);
    }
    const QString text = QString::fromLocal8Bit(process.readAll());
    if (output)
        *output = text;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 failed (%2): %3").arg(program).arg(process.exitCode()).arg(text.trimmed());
    return {};
}

QString generateSshKey(const QString &path, const QString &type, const QString &passphrase)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".pub"));
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-t"), type, QStringLiteral("-N"), passphrase,
                          QStringLiteral("-C"), QStringLiteral("loftwing-test"), QStringLiteral("-f"), path};
    if (type == QLatin1String("rsa"))
        arguments << QStringLiteral("-b") << QStringLiteral("2048");
    return runTool(QStringLiteral("ssh-keygen"), arguments);
}

QString SshdServer::start(const Options &options)
{
    QString error;
    const QString shared = sharedHostKeyFolder(error);
    if (!error.isEmpty())
        return QStringLiteral("cannot start: ") + error;
    for (const char *type : {"ed25519", "rsa"}) {
        const QString name = QStringLiteral("ssh_host_%1_key").arg(QLatin1String(type));
        if (!copyPrivate(shared + u'/' + name, hostKeyPath(QLatin1String(type)))
            || !QFile::copy(shared + u'/' + name + QStringLiteral(".pub"), hostPublicKey(QLatin1String(type))))
            return QStringLiteral("cannot start: host keys not copied");
    }

    // sshd reads the authorized keys as the logged-in user: the work folder must let it in.
    ::chmod(QFile::encodeName(workFolder()).constData(), 0755);
    QDir().mkpath(siteFolder());
    QFile keys(workFolder() + QStringLiteral("/authorized_keys"));
    if (!keys.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot start: no authorized_keys file");
    keys.close();
    keys.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);

    if (::geteuid() == 0) {
        // sshd started by root refuses to run without its privilege separation folder, which
        // the system's service makes at boot; a machine that never ran the service lacks it.
        if (!QDir().mkpath(QStringLiteral("/run/sshd")))
            return QStringLiteral("cannot start: /run/sshd cannot be made");
        error = ensureAccount();
        if (!error.isEmpty())
            return QStringLiteral("cannot start: ") + error;
        m_userName = QLatin1String(kAccount);
        m_password = QLatin1String(kAccountPassword);
        const passwd *account = ::getpwnam(kAccount);
        if (!account || ::chown(QFile::encodeName(siteFolder()).constData(), account->pw_uid, account->pw_gid) != 0)
            return QStringLiteral("cannot start: site folder not given to %1").arg(m_userName);
    } else {
        const passwd *self = ::getpwuid(::geteuid());
        m_userName = self ? QString::fromLocal8Bit(self->pw_name) : QString();
        m_password.clear();
    }

    return launch(QStringLiteral("sshd"),
                  {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
                   workFolder() + QStringLiteral("/sshd_config")},
                  [this, options](quint16 port) { return writeConfiguration(port, options); });
}

QString SshdServer::writeConfiguration(quint16 port, const Options &options)
{
    const auto yesNo = [](bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); };
    const QString folder = workFolder();
    QString text;
    text += QStringLiteral("Port %1\nListenAddress 127.0.0.1\n").arg(port);
    text += QStringLiteral("HostKey %1\nHostKey %2\n").arg(hostKeyPath(QStringLiteral("ed25519")),
                                                           hostKeyPath(QStringLiteral("rsa")));
    text += QStringLiteral("PidFile %1/sshd.pid\n").arg(folder);
    text += QStringLiteral("UsePAM %1\n").arg(yesNo(options.usePam));
    text += QStringLiteral("PasswordAuthentication %1\n").arg(yesNo(options.passwordAuthentication));
    text += QStringLiteral("KbdInteractiveAuthentication yes\nPubkeyAuthentication yes\n");
    text += QStringLiteral("PermitRootLogin no\nStrictModes no\nMaxAuthTries 20\n");
    text += QStringLiteral("AuthorizedKeysFile %1/authorized_keys\n").arg(folder);
    text += QStringLiteral("AllowUsers %1\n").arg(m_userName);
    text += QStringLiteral("Subsystem sftp internal-sftp\n");
    text += QStringLiteral("ForceCommand internal-sftp -d %1\n").arg(siteFolder());
    QFile file(folder + QStringLiteral("/sshd_config"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return QStringLiteral("sshd_config not written");
    return {};
}

void SshdServer::dropSessions()
{
    QFile pidFile(workFolder() + QStringLiteral("/sshd.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return;
    const QString listener = QString::fromLatin1(pidFile.readAll()).trimmed();
    // Each session is a monitor process below the listener with the user's process below it.
    QString monitors;
    runTool(QStringLiteral("pgrep"), {QStringLiteral("-P"), listener}, &monitors);
    for (const QString &monitor : monitors.split(u'\n', Qt::SkipEmptyParts))
        runTool(QStringLiteral("pkill"), {QStringLiteral("-KILL"), QStringLiteral("-P"), monitor.trimmed()});
    runTool(QStringLiteral("pkill"), {QStringLiteral("-KILL"), QStringLiteral("-P"), listener});
}

QString SshdServer::authorizeKey(const QString &publicKeyFile)
{
    QFile key(publicKeyFile);
    QFile keys(workFolder() + QStringLiteral("/authorized_keys"));
    if (!key.open(QIODevice::ReadOnly) || !keys.open(QIODevice::Append))
        return QStringLiteral("key not authorized: %1").arg(publicKeyFile);
    QByteArray line = key.readAll().trimmed();
    keys.write(line + '\n');
    return {};
}

QString SshdServer::hostKeyPath(const QString &type) const
{
    return workFolder() + QStringLiteral("/ssh_host_%1_key").arg(type);
}

QString SshdServer::hostPublicKey(const QString &type) const
{
    return hostKeyPath(type) + QStringLiteral(".pub");
}

QString SshdServer::replaceHostKey()
{
    const QString pidPath = workFolder() + QStringLiteral("/sshd.pid");
    QFile pidFile(pidPath);
    if (!pidFile.open(QIODevice::ReadOnly))
        return QStringLiteral("no pid file");
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    pidFile.close();
    if (pid <= 0)
        return QStringLiteral("no pid in the pid file");
    const QString error = generateSshKey(hostKeyPath(QStringLiteral("ed25519")), QStringLiteral("ed25519"));
    if (!error.isEmpty())
        return error;
    // sshd writes its pid file again once it listens after the restart.
    QFile::remove(pidPath);
    if (::kill(pid_t(pid), SIGHUP) != 0)
        return QStringLiteral("SIGHUP not delivered");
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kRestartTimeoutMs) {
        if (QFileInfo(pidPath).size() > 0)
            return {};
        QThread::msleep(10);
    }
    return QStringLiteral("sshd did not come back after SIGHUP: %1").arg(output().right(600));
}

} // namespace loftwing::test
