#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The known-hosts file in OpenSSH's format: one key a line, "patterns type base64 [comment]",
// where a pattern is a name, "[name]:port", a hashed name ("|1|salt|hash") or a wildcard, and a
// line may start with the marker "@revoked". `ssh-keygen -F` finds what appendLine writes.
namespace loftwing::sftp::knownhosts {

// How the file names a server: "host" on port 22, "[host]:port" on every other port.
QString hostPattern(const QString &host, quint16 port);

// One key the file holds for a server.
struct Entry
{
    QString keyType;      // "ssh-ed25519", "ssh-rsa", ...
    QByteArray keyBase64; // the key blob as the line holds it
    bool revoked = false; // the line starts with "@revoked"
};

// The keys of the lines whose patterns match the server, in file order. Lines with other markers
// ("@cert-authority") and lines that cannot be read are passed over. A missing file holds none.
QList<Entry> entriesFor(const QString &file, const QString &host, quint16 port);

// True when the line's comma-separated patterns match the name ("host" or "[host]:port"): a
// matching pattern and no matching negated one ("!pattern").
bool patternsMatch(const QByteArray &patterns, const QString &name);

// Appends one line to the file with a single O_APPEND write, so that connections that trust keys
// at the same moment do not lose each other's lines. A missing file is created 0600 in a folder
// made 0700; an existing file is tightened to 0600. False, with error set, on failure.
bool appendLine(const QString &file, QByteArray line, QString *error = nullptr);

} // namespace loftwing::sftp::knownhosts
