#include "core/base/pathtext.h"

namespace loftwing::pathtext {

namespace {

QString addTrailing(const QString &text, QChar separator)
{
    if (text.isEmpty() || text.endsWith(separator))
        return text;
    return text + separator;
}

} // namespace

QString addTrailingBackslash(const QString &text)
{
    return addTrailing(text, QLatin1Char('\\'));
}

QString addTrailingSlash(const QString &text)
{
    return addTrailing(text, QLatin1Char('/'));
}

QString removeTrailingSeparator(const QString &text)
{
    if (text.endsWith(QLatin1Char('\\')) || text.endsWith(QLatin1Char('/')))
        return text.chopped(1);
    return text;
}

QString folderWithSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString parentFolder(const QString &path)
{
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    const qsizetype cut = folder.lastIndexOf(u'/');
    return cut <= 0 ? QStringLiteral("/") : folder.left(cut);
}

int lastSlashPosition(const QString &text)
{
    return int(text.lastIndexOf(QLatin1Char('/'))) + 1;
}

int lastBackslashPosition(const QString &text)
{
    return int(text.lastIndexOf(QLatin1Char('\\'))) + 1;
}

QString backslashesToSlashes(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

QString slashesToBackslashes(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return result;
}

QString unixFullName(const QString &entryName)
{
    // Entry names start with "..\" (the list's root marker), which the server path does not have.
    return backslashesToSlashes(entryName.mid(3));
}

QString unixFolder(const QString &entryName)
{
    const QString fullName = unixFullName(entryName);
    return fullName.left(lastSlashPosition(fullName));
}

QString unixFileName(const QString &path)
{
    return path.mid(lastBackslashPosition(path));
}

QString replaceUntilGone(const QString &oldText, const QString &newText, QString text)
{
    if (oldText.isEmpty())
        return text;
    text.replace(oldText, newText, Qt::CaseInsensitive);
    // A replacement that holds the searched text would never make it disappear: one pass is
    // all that makes sense then.
    if (newText.contains(oldText, Qt::CaseInsensitive))
        return text;
    // Further passes catch occurrences formed where a replacement meets its neighbours
    // ("a////b" -> "a//b" -> "a/b"). A shrinking replacement needs fewer passes than the text
    // has characters; the limit only stops replacements that keep recreating the text forever.
    for (qsizetype passes = text.size(); passes > 0 && text.contains(oldText); --passes)
        text.replace(oldText, newText, Qt::CaseInsensitive);
    return text;
}

} // namespace loftwing::pathtext
