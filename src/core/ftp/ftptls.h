#pragma once

#include "core/ftp/ftptypes.h"
#include "core/ftp/ftpwait.h"

#include <QList>
#include <QSslConfiguration>
#include <QSslError>

class QSslCertificate;
class QSslSocket;

namespace loftwing::ftp {

// TLS 1.2 or newer with the library's default ciphers. The peer is checked by verifyPeer after
// the handshake, not inside it, so that an unverified certificate can be put to the user before
// anything is sent over the connection. Sessions persist, so that data connections can resume
// the control connection's session (servers such as vsftpd require that).
QSslConfiguration tlsConfiguration();

// Starts the client side of the handshake on a connected socket and waits for it in slices.
FtpResult tlsHandshake(QSslSocket &socket, const QString &peerName, FtpWait &wait);

// The SHA-256 fingerprint as upper-case hex pairs joined by ":".
QString certificateFingerprint(const QSslCertificate &certificate);
// True when the list holds the fingerprint (letter case and colons do not matter).
bool fingerprintListed(const QStringList &fingerprints, const QString &fingerprint);

CertificateInfo describeCertificate(const QSslCertificate &certificate, const QList<QSslError> &errors);

// Checks the chain against the system's certificate authorities and the host name.
QList<QSslError> verifyCertificateChain(const QList<QSslCertificate> &chain, const QString &hostName);

} // namespace loftwing::ftp
