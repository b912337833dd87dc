#include "core/client/typedcommand.h"

#include <QSet>

namespace loftwing::typedcommand {

QString refusalOf(const QString &command)
{
    for (const QChar c : command) {
        if (c == u'\r' || c == u'\n' || c == QChar(u'\0'))
            return QStringLiteral("Ein FTP-Befehl darf keinen Zeilenumbruch enthalten.");
    }
    static const QSet<QString> managedByProgram{
        // data connections and transfers
        "PASV", "EPSV", "PORT", "EPRT", "LPRT", "LPSV", "LIST", "NLST", "MLSD", "RETR", "STOR", "STOU", "APPE",
        "REST", "ABOR",
        // the state of the connection the program keeps track of
        "TYPE", "MODE", "STRU", "AUTH", "PBSZ", "PROT", "CCC", "USER", "PASS", "ACCT", "REIN", "QUIT", "CWD",
        "CDUP", "XCWD", "XCUP", "OPTS"};
    const QString verb = command.trimmed().section(u' ', 0, 0).toUpper();
    if (verb.isEmpty())
        return QStringLiteral("Bitte geben Sie einen FTP-Befehl ein.");
    if (managedByProgram.contains(verb))
        return QStringLiteral("Der Befehl ") + verb
               + QStringLiteral(" kann hier nicht gesendet werden: Datenübertragungen, Ordnerwechsel und die ")
               + QStringLiteral("Einstellungen der Verbindung übernimmt das Programm selbst.");
    return {};
}

} // namespace loftwing::typedcommand
