#include "support/ftptestservers.h"

#include "core/ftp/ftptls.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>

#include <unistd.h>

namespace loftwing::test {

QString sourceTreeFile(const QString &relative)
{
    // The folder CMake names: __FILE__ may be relative to the build folder, which is not the
    // tests' working folder.
    return QDir::cleanPath(QStringLiteral(LOFTWING_SOURCE_DIR "/") + relative);
}

QString supportFile(const QString &name)
{
    return sourceTreeFile(QStringLiteral("tests/support/") + name);
}

QString makeTestCertificate(const QString &folder, bool rsa)
{
    const QString openssl = findProgram(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return QStringLiteral("openssl is not installed");
    QStringList arguments{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey")};
    if (rsa)
        arguments << QStringLiteral("rsa:2048");
    else
        arguments << QStringLiteral("ec") << QStringLiteral("-pkeyopt") << QStringLiteral("ec_paramgen_curve:prime256v1");
    arguments << QStringLiteral("-nodes") << QStringLiteral("-days") << QStringLiteral("2") << QStringLiteral("-subj")
              << QStringLiteral("/CN=Loftwing Testserver") << QStringLiteral("-addext")
              << QStringLiteral("subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost") << QStringLiteral("-keyout")
              << folder + QStringLiteral("/key.pem") << QStringLiteral("-out") << folder + QStringLiteral("/cert.pem");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(openssl, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QStringLiteral("openssl could not make a certificate: ") + QString::fromLocal8Bit(process.readAll());
    return {};
}

QString certificateFingerprintOf(const QString &certificatePath)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificatePath);
    return certificates.isEmpty() ? QString() : ftp::certificateFingerprint(certificates.first());
}

QString PyftpdlibServer::start(const Options &options)
{
    m_ipv6 = options.ipv6;
    if (!QDir().mkpath(rootFolder()))
        return QStringLiteral("cannot start: no root folder");
    QStringList arguments{supportFile(QStringLiteral("pyftpdlib_server.py")),
                          QStringLiteral("--host"), address(),
                          QStringLiteral("--port"), QStringLiteral("{port}"),
                          QStringLiteral("--root"), rootFolder(),
                          QStringLiteral("--user"), user(),
                          QStringLiteral("--password"), password()};
    if (options.tls != Tls::None) {
        const QString error = makeTestCertificate(workFolder());
        if (!error.isEmpty())
            return QStringLiteral("cannot start: ") + error;
        arguments << QStringLiteral("--tls")
                  << (options.tls == Tls::Explicit ? QStringLiteral("explicit") : QStringLiteral("implicit"))
                  << QStringLiteral("--cert") << certificatePath() << QStringLiteral("--key")
                  << workFolder() + QStringLiteral("/key.pem");
    }
    if (!options.fault.isEmpty())
        arguments << QStringLiteral("--fault") << options.fault << QStringLiteral("--delay-ms")
                  << QString::number(options.delayMs);
    if (options.maxSessionsPerUser > 0)
        arguments << QStringLiteral("--max-sessions-per-user") << QString::number(options.maxSessionsPerUser);
    return launch(QStringLiteral("/usr/bin/python3"), arguments);
}

QString VsftpdServer::log() const
{
    QFile file(workFolder() + QStringLiteral("/vsftpd.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

QString VsftpdServer::start()
{
    if (::geteuid() != 0)
        return QStringLiteral("cannot start: vsftpd needs root here, the tests do not run as root");
    const QString error = makeTestCertificate(workFolder(), true);
    if (!error.isEmpty())
        return QStringLiteral("cannot start: ") + error;
    // vsftpd refuses an anonymous root that its unprivileged user can write to; uploads go to a
    // folder below it that belongs to that user.
    if (!QDir().mkpath(uploadFolder()))
        return QStringLiteral("cannot start: no root folder");
    QFile::setPermissions(workFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(uploadFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                              | QFile::WriteOther | QFile::ExeOther);
    const QString emptyFolder = workFolder() + QStringLiteral("/empty");
    QDir().mkpath(emptyFolder);
    const QString configPath = workFolder() + QStringLiteral("/vsftpd.conf");
    return launch(QStringLiteral("vsftpd"), {configPath}, [this, configPath, emptyFolder](quint16 port) {
        QFile config(configPath);
        if (!config.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write %1").arg(configPath);
        const QString text = QStringLiteral(
                                 "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%1\n"
                                 "background=NO\nanonymous_enable=YES\nlocal_enable=NO\n"
                                 "anon_root=%2\nwrite_enable=YES\nanon_upload_enable=YES\n"
                                 "anon_mkdir_write_enable=YES\nanon_other_write_enable=YES\nanon_umask=022\n"
                                 "secure_chroot_dir=%3\nssl_enable=YES\nallow_anon_ssl=YES\n"
                                 "force_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\nrequire_ssl_reuse=YES\n"
                                 "rsa_cert_file=%4/cert.pem\nrsa_private_key_file=%4/key.pem\n"
                                 "seccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\npasv_enable=YES\n"
                                 "pasv_address=127.0.0.1\nxferlog_enable=NO\nvsftpd_log_file=%4/vsftpd.log\n"
                                 "dual_log_enable=YES\nlog_ftp_protocol=YES\n")
                                 .arg(port)
                                 .arg(rootFolder(), emptyFolder, workFolder());
        config.write(text.toUtf8());
        return QString();
    });
}

} // namespace loftwing::test
