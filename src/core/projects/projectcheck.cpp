#include "core/projects/projectcheck.h"

#include <QDir>

namespace loftwing {

namespace {

const QString kProjectHeading = QStringLiteral(
    "Es wird nur geprüft ob die notwendigen Angaben vorhanden sind! Die Gültigkeit von Adressen, Namen oder "
    "Passworten kann nur durch einen Verbindungstest geprüft werden.");
const QString kConnectionHeading =
    QStringLiteral("Verbindungstest nicht möglich wegen falscher / fehlender Angabe!");

// What the two checks differ in.
struct CheckScope
{
    const QString &heading;
    bool rootFolder;
    bool proxyPassword;
};

bool isSocks(ConnectionKind kind)
{
    return kind == ConnectionKind::Socks4 || kind == ConnectionKind::Socks4A || kind == ConnectionKind::Socks5
           || kind == ConnectionKind::Socks5NoAuth;
}

bool isProxy(ConnectionKind kind)
{
    return kind == ConnectionKind::Proxy || kind == ConnectionKind::ProxyOld;
}

QStringList findings(const ProjectCheckFields &fields, const CheckScope &scope)
{
    QStringList found;
    if (scope.rootFolder) {
        if (fields.rootFolder.isEmpty())
            found << QStringLiteral("Homepage Ordner wurde nicht angegeben!");
        else if (!QDir(fields.rootFolder).exists())
            found << QStringLiteral("Homepage Ordner ") + fields.rootFolder + QStringLiteral(" ist nicht vorhanden!");
    }

    const QString host = fields.host.trimmed();
    if (host.isEmpty()) {
        found << QStringLiteral("Server Adresse : fehlt");
    } else {
        const qsizetype bad = firstForbiddenHostCharacter(host);
        if (bad >= 0)
            found << QStringLiteral("Server Adresse : unerlaubte Zeichen ab: ") + host.mid(bad);
    }
    if (fields.user.isEmpty())
        found << QStringLiteral("Server Username fehlt");
    const bool sftp = fields.protocol == ServerProtocol::Sftp;
    if (fields.password.isEmpty() && !sftp)
        found << QStringLiteral("Server Passwort fehlt");

    // Over SFTP the FTP proxy is left out and the connection goes direct, active or passive alike.
    ConnectionKind kind = fields.connectionType;
    if (sftp && !isSocks(kind))
        kind = ConnectionKind::DirectPassive;
    if ((isProxy(kind) || isSocks(kind)) && fields.proxy.isEmpty())
        found << QStringLiteral("Proxy/Socks Adresse fehlt");

    switch (kind) {
    case ConnectionKind::Proxy:
    case ConnectionKind::ProxyOld:
        if (scope.proxyPassword && fields.proxyPassword.isEmpty())
            found << QStringLiteral("Proxy Passwort fehlt");
        break;
    case ConnectionKind::Socks4:
    case ConnectionKind::Socks4A:
        if (fields.proxyUser.isEmpty())
            found << QStringLiteral("Socks Username fehlt");
        break;
    case ConnectionKind::Socks5:
        if (fields.proxyUser.isEmpty())
            found << QStringLiteral("Socks Username fehlt");
        if (fields.proxyPassword.isEmpty())
            found << QStringLiteral("Socks Passwort fehlt");
        break;
    case ConnectionKind::Direct:
        if (fields.portEnd < fields.portStart)
            found << QStringLiteral("Port Range : Endwert kleiner als Startwert!");
        break;
    case ConnectionKind::DirectPassive:
    case ConnectionKind::Socks5NoAuth:
        break;
    }
    return found;
}

ProjectCheckReport report(const ProjectCheckFields &fields, const CheckScope &scope)
{
    ProjectCheckReport result;
    result.findings = findings(fields, scope);
    result.text = scope.heading + QStringLiteral("\r\r");
    for (const QString &finding : std::as_const(result.findings))
        result.text += finding + u'\r';
    result.text += result.ok() ? QStringLiteral("Keine Fehler gefunden")
                               : QString::number(result.findings.size()) + QStringLiteral(" Fehler gefunden");
    return result;
}

} // namespace

bool allowedInHostName(QChar c)
{
    if (c == u'-' || c == u'.')
        return true;
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        return true;
    switch (c.unicode()) {
    case u'Ä':
    case u'Ö':
    case u'Ü':
    case u'ä':
    case u'ö':
    case u'ü':
        return true;
    default:
        return false;
    }
}

qsizetype firstForbiddenHostCharacter(const QString &host)
{
    for (qsizetype i = 0; i < host.size(); ++i) {
        if (!allowedInHostName(host.at(i)))
            return i;
    }
    return -1;
}

ProjectCheckReport checkProjectFields(const ProjectCheckFields &fields)
{
    return report(fields, {kProjectHeading, true, true});
}

ProjectCheckReport checkConnectionFields(const ProjectCheckFields &fields)
{
    return report(fields, {kConnectionHeading, false, false});
}

} // namespace loftwing
