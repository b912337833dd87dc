#include "core/ftp/ftptls.h"

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslSocket>

namespace loftwing::ftp {

QSslConfiguration tlsConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    configuration.setSslOption(QSsl::SslOptionDisableSessionTickets, false);
    return configuration;
}

FtpResult tlsHandshake(QSslSocket &socket, const QString &peerName, FtpWait &wait)
{
    socket.setPeerVerifyName(peerName);
    socket.startClientEncryption();
    while (!socket.isEncrypted()) {
        if (socket.state() != QAbstractSocket::ConnectedState)
            return {kCodeFailure, QStringLiteral("426 TLS-Verbindung fehlgeschlagen: %1").arg(socket.errorString())};
        if (wait.aborted() || wait.timedOut())
            return wait.stopResult();
        socket.waitForEncrypted(FtpWait::sliceMs());
        wait.runHook();
    }
    return FtpResult::success();
}

QString certificateFingerprint(const QSslCertificate &certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

bool fingerprintListed(const QStringList &fingerprints, const QString &fingerprint)
{
    const auto normal = [](QString text) { return text.remove(QLatin1Char(':')).trimmed().toUpper(); };
    const QString wanted = normal(fingerprint);
    if (wanted.isEmpty())
        return false;
    for (const QString &entry : fingerprints) {
        if (normal(entry) == wanted)
            return true;
    }
    return false;
}

CertificateInfo describeCertificate(const QSslCertificate &certificate, const QList<QSslError> &errors)
{
    CertificateInfo info;
    info.subject = certificate.subjectDisplayName();
    if (info.subject.isEmpty())
        info.subject = certificate.subjectInfo(QSslCertificate::CommonName).join(QStringLiteral(", "));
    info.issuer = certificate.issuerDisplayName();
    if (info.issuer.isEmpty())
        info.issuer = certificate.issuerInfo(QSslCertificate::CommonName).join(QStringLiteral(", "));
    info.sha256Fingerprint = certificateFingerprint(certificate);
    info.validFrom = certificate.effectiveDate();
    info.validTo = certificate.expiryDate();
    for (const QSslError &error : errors)
        info.problems.append(error.errorString());
    return info;
}

QList<QSslError> verifyCertificateChain(const QList<QSslCertificate> &chain, const QString &hostName)
{
    if (chain.isEmpty())
        return {QSslError(QSslError::NoPeerCertificate)};
    return QSslCertificate::verify(chain, hostName);
}

} // namespace loftwing::ftp
