#include "core/sftp/knownhosts.h"

#include "core/base/privatefiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace loftwing::sftp::knownhosts {

namespace {

// "|1|salt|hash": the name's HMAC-SHA1 keyed with the salt, both in base64.
bool hashedMatch(const QByteArray &pattern, const QString &name)
{
    const QList<QByteArray> parts = pattern.split('|');
    if (parts.size() != 4 || parts.at(1) != "1")
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2));
    const QByteArray expected = QByteArray::fromBase64(parts.at(3));
    const QByteArray actual =
        QMessageAuthenticationCode::hash(name.toUtf8(), salt, QCryptographicHash::Sha1);
    return !expected.isEmpty() && actual == expected;
}

// A plain pattern with the wildcards "*" and "?"; names compare without letter case.
bool wildcardMatch(const QByteArray &pattern, const QString &name)
{
    const QString text = QString::fromUtf8(pattern);
    if (!text.contains(QLatin1Char('*')) && !text.contains(QLatin1Char('?')))
        return text.compare(name, Qt::CaseInsensitive) == 0;
    QString expression;
    for (const QChar c : text) {
        if (c == QLatin1Char('*'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression regex(QRegularExpression::anchoredPattern(expression),
                                   QRegularExpression::CaseInsensitiveOption);
    return regex.match(name).hasMatch();
}

bool patternMatches(const QByteArray &pattern, const QString &name)
{
    if (pattern.startsWith('|'))
        return hashedMatch(pattern, name);
    return wildcardMatch(pattern, name);
}

} // namespace

QString hostPattern(const QString &host, quint16 port)
{
    if (port == 22)
        return host;
    return QStringLiteral("[%1]:%2").arg(host).arg(port);
}

bool patternsMatch(const QByteArray &patterns, const QString &name)
{
    bool matched = false;
    for (const QByteArray &pattern : patterns.split(',')) {
        if (pattern.startsWith('!')) {
            if (patternMatches(pattern.mid(1), name))
                return false;
        } else if (!pattern.isEmpty() && patternMatches(pattern, name)) {
            matched = true;
        }
    }
    return matched;
}

QList<Entry> entriesFor(const QString &file, const QString &host, quint16 port)
{
    QList<Entry> entries;
    QFile input(file);
    if (file.isEmpty() || !input.open(QIODevice::ReadOnly))
        return entries;
    const QString name = hostPattern(host, port);
    const QList<QByteArray> lines = input.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QList<QByteArray> fields = line.simplified().split(' ');
        bool revoked = false;
        if (fields.first().startsWith('@')) {
            if (fields.first() != "@revoked")
                continue;
            revoked = true;
            fields.removeFirst();
        }
        if (fields.size() < 3 || !patternsMatch(fields.at(0), name))
            continue;
        entries.append({QString::fromLatin1(fields.at(1)), fields.at(2), revoked});
    }
    return entries;
}

bool appendLine(const QString &file, QByteArray line, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (file.isEmpty())
        return fail(QStringLiteral("Keine Datei für bekannte Schlüssel"));
    const QString folder = QFileInfo(file).absolutePath();
    if (!privatefiles::ensureFolder(folder))
        return fail(QStringLiteral("Der Ordner %1 kann nicht angelegt werden").arg(folder));
    if (!line.endsWith('\n'))
        line += '\n';

    const QByteArray path = QFile::encodeName(file);
    const int descriptor = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                                  privatefiles::kFileMode);
    if (descriptor < 0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    // The umask never widens the mode, but an older file may be readable by others.
    ::fchmod(descriptor, privatefiles::kFileMode);
    // A last line without its line end would swallow ours.
    struct stat status;
    if (::fstat(descriptor, &status) == 0 && status.st_size > 0) {
        char last = '\n';
        const int reader = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (reader >= 0) {
            if (::pread(reader, &last, 1, status.st_size - 1) != 1)
                last = '\n';
            ::close(reader);
        }
        if (last != '\n')
            line.prepend('\n');
    }
    const ssize_t written = ::write(descriptor, line.constData(), size_t(line.size()));
    const int writeError = errno;
    const bool closed = ::close(descriptor) == 0;
    if (written != line.size())
        return fail(QString::fromLocal8Bit(strerror(written < 0 ? writeError : ENOSPC)));
    if (!closed)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    return true;
}

} // namespace loftwing::sftp::knownhosts
