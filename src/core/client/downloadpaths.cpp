/*
 * Turns server paths into local paths that stay inside a chosen folder. Each server component is
 * vetted by isUsableLocalName, and localPathBelow joins only vetted components under the cleaned
 * target folder.
 */
#include "core/client/downloadpaths.h"

#include "core/ftp/ftpreplyparser.h"

#include <QDir>

namespace loftwing::downloadpaths {

bool isUsableLocalName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        const char16_t unit = c.unicode();
        // Checks UTF-16 units, so NUL and every other unit below 0x20, DEL, "/" and "\" are
        // refused.
        if (unit < 0x20 || unit == 0x7F || unit == u'/' || unit == u'\\')
            return false;
    }
    return true;
}

std::optional<QString> localPathBelow(const QString &targetFolder, const QString &serverFolder,
                                      const QString &serverPath)
{
    const QString prefix = serverFolder.endsWith(u'/') ? serverFolder : serverFolder + u'/';
    if (!serverPath.startsWith(prefix) || serverPath.size() == prefix.size())
        return std::nullopt;
    // Example: serverFolder "/www", serverPath "/www/a/b.htm" and target "/home/u/dl" give
    // "/home/u/dl/a/b.htm". A doubled or trailing slash yields an empty part, which the loop
    // refuses.
    const QStringList parts = serverPath.mid(prefix.size()).split(u'/');
    const QString base = QDir::cleanPath(targetFolder);
    const QString inside = base.endsWith(u'/') ? base : base + u'/';
    QString path = base;
    for (const QString &part : parts) {
        if (!isUsableLocalName(part))
            return std::nullopt;
        // When the cleaned target is "/", no second slash is added.
        if (!path.endsWith(u'/'))
            path += u'/';
        path += part;
    }
    // Built from checked parts only, so it cannot leave the target; said once more for safety.
    if (QDir::cleanPath(path) != path || !path.startsWith(inside))
        return std::nullopt;
    return path;
}

QString lastPart(const QString &serverPath)
{
    return serverPath.section(u'/', -1);
}

QString shownName(const QString &name)
{
    return ftp::escapeControlCharacters(name);
}

QString partialFileOf(const QString &localPath)
{
    return localPath + QStringLiteral(".loftwing-part");
}

} // namespace loftwing::downloadpaths
