#include "core/transfer/certificatequestion.h"

#include "core/base/messages.h"

#include <QLocale>

namespace loftwing {

bool CertificateQuestion::trustCertificate(const ftp::CertificateInfo &certificate)
{
    const int answer = m_messages.showBox(questionText(certificate), MessageKind::Warning,
                                            MessageButtons(MessageButton::Yes) | MessageButton::No);
    return answer == MessageResult::Yes;
}

bool CertificateQuestion::trustHostKey(const sftp::HostKeyInfo &key)
{
    const int answer = m_messages.showBox(hostKeyQuestionText(key), MessageKind::Warning,
                                          MessageButtons(MessageButton::Yes) | MessageButton::No);
    return answer == MessageResult::Yes;
}

QString CertificateQuestion::hostKeyQuestionText(const sftp::HostKeyInfo &key)
{
    return QStringLiteral("Der Schlüssel des Servers %1 ist noch nicht bekannt.\n\nTyp           : %2"
                          "\nFingerabdruck : %3\n\nNur vertrauen, wenn Sie den Fingerabdruck mit dem des Servers "
                          "verglichen haben (ssh-keygen -lf auf dem Server).\nSoll diesem Schlüssel vertraut werden?")
        .arg(key.host, key.keyType, key.fingerprint);
}

QString CertificateQuestion::questionText(const ftp::CertificateInfo &certificate)
{
    const QLocale locale;
    QString text = QStringLiteral("Das Zertifikat des Servers konnte nicht geprüft werden:\n");
    for (const QString &problem : certificate.problems)
        text += QStringLiteral("  - ") + problem + u'\n';
    text += QStringLiteral("\nAusgestellt für : ") + certificate.subject;
    text += QStringLiteral("\nAusgestellt von : ") + certificate.issuer;
    text += QStringLiteral("\nGültig          : ") + locale.toString(certificate.validFrom, QLocale::ShortFormat)
            + QStringLiteral(" bis ") + locale.toString(certificate.validTo, QLocale::ShortFormat);
    text += QStringLiteral("\nFingerabdruck (SHA-256):\n") + certificate.sha256Fingerprint;
    text += QStringLiteral("\n\nNur vertrauen, wenn Sie den Fingerabdruck mit dem des Servers verglichen haben."
                           "\nSoll diesem Zertifikat für dieses Projekt vertraut werden?");
    return text;
}

} // namespace loftwing
