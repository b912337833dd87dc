#pragma once

#include "core/projects/projectconfig.h"

#include <QString>
#include <QStringList>

namespace loftwing {

// The connection fields of the project manager as the user entered them, before anything is
// stored: what "Projekt prüfen" and the connection test look at.
struct ProjectCheckFields
{
    QString rootFolder;
    ServerProtocol protocol = ServerProtocol::Ftp;
    QString keyFile; // SFTP: private key file; empty: password and agent only
    QString host;
    QString user;
    QString password;
    QString port = QStringLiteral("21");
    QString timeout = QStringLiteral("60");
    ConnectionKind connectionType = ConnectionKind::DirectPassive;
    int sslType = 0; // 0 none, 1 AUTH TLS, 2 AUTH SSL, 3 implicit
    QString proxy;
    QString proxyPort;
    QString proxyUser;
    QString proxyPassword;
    int portStart = 0;
    int portEnd = 0;
    bool dialUp = false; // "Für diese Verbindung DFÜ verwenden"
    // SHA-256 fingerprints of certificates the user trusted for this project although they
    // could not be verified.
    QStringList trustedFingerprints;
};

// The result of a completeness check: the findings in their order and the whole report text.
struct ProjectCheckReport
{
    QStringList findings;
    QString text;
    bool ok() const { return findings.isEmpty(); }
};

// Whether a server address may hold the character: "-", ".", digits, ASCII letters and the
// German umlauts.
bool allowedInHostName(QChar c);
// The position of the first character a server address may not hold; -1 when there is none.
qsizetype firstForbiddenHostCharacter(const QString &host);

// "Projekt prüfen": whether every needed field is filled in (no connection is made). An SFTP
// project may log in without a password (key file or agent), and the FTP proxy's fields and the
// data port range are not looked at, as SFTP does not use them.
ProjectCheckReport checkProjectFields(const ProjectCheckFields &fields);
// The check before a connection test: the same without the root folder and the proxy password.
ProjectCheckReport checkConnectionFields(const ProjectCheckFields &fields);

} // namespace loftwing
