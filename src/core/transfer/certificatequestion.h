#pragma once

#include "core/ftp/ftptypes.h"
#include "core/sftp/sshsettings.h"

namespace loftwing {

class Messages;

// Asks the user whether a server certificate that failed verification may be trusted for this
// project: the box shows who the certificate names, who issued it, how long it is valid, its
// fingerprint and why it failed. The same for an SFTP server's host key that the known-hosts
// file does not hold yet: its type and SHA-256 fingerprint.
class CertificateQuestion : public ftp::CertificateTrust, public sftp::HostKeyTrust
{
public:
    explicit CertificateQuestion(Messages &messages) : m_messages(messages) {}

    bool trustCertificate(const ftp::CertificateInfo &certificate) override;
    bool trustHostKey(const sftp::HostKeyInfo &key) override;

    // The text of the question.
    static QString questionText(const ftp::CertificateInfo &certificate);
    static QString hostKeyQuestionText(const sftp::HostKeyInfo &key);

private:
    Messages &m_messages;
};

} // namespace loftwing
