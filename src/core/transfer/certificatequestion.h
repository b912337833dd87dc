#pragma once

#include "core/ftp/ftptypes.h"

namespace loftwing {

class Messages;

// Asks the user whether a server certificate that failed verification may be trusted for this
// project: the box shows who the certificate names, who issued it, how long it is valid, its
// fingerprint and why it failed.
class CertificateQuestion : public ftp::CertificateTrust
{
public:
    explicit CertificateQuestion(Messages &messages) : m_messages(messages) {}

    bool trustCertificate(const ftp::CertificateInfo &certificate) override;

    // The text of the question.
    static QString questionText(const ftp::CertificateInfo &certificate);

private:
    Messages &m_messages;
};

} // namespace loftwing
