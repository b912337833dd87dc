/*
 * Builds the text of a freedesktop launcher entry that starts the program, and writes, deletes or
 * looks for that entry file in a given folder. text() feeds write(), which creates the folder,
 * replaces the file in one step and then marks it executable. remove() and exists() only look at
 * the file named kFileName in the folder.
 */
#include "core/tools/desktoplauncher.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace loftwing::desktoplauncher {

namespace {

// Exec lines quote a path with blanks or other reserved characters; inside quotes, '"', '`',
// '$' and '\' take a backslash.
QString quotedForExec(const QString &path)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // Any one of the reserved characters makes the path quoted; a path without them goes into Exec
    // unchanged.
    if (std::none_of(path.begin(), path.end(), [](QChar c) { return reserved.contains(c); }))
        return path;
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The desktop entry reader undoes one level of backslashes in every string value first.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString filePath(const QString &folder)
{
    return QDir(folder).filePath(QLatin1String(kFileName));
}

} // namespace

QString text(const QString &programPath, const QString &iconPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Loftwing\n"
                          "Comment=Homepage-Dateien zum FTP-Server hochladen\n"
                          "Exec=%1\n"
                          "Icon=%2\n"
                          "Terminal=false\n"
                          "Categories=Network;FileTransfer;\n")
        .arg(quotedForExec(programPath).replace(QLatin1Char('%'), QStringLiteral("%%")), iconPath);
}

bool write(const QString &folder, const QString &programPath, const QString &iconPath)
{
    // An empty folder is refused rather than being taken as the current directory; mkpath also
    // creates missing parent folders.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // QSaveFile writes to a temporary file and only replaces the launcher on commit, so a failed
    // write leaves any earlier launcher in place.
    QSaveFile file(filePath(folder));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text(programPath, iconPath).toUtf8());
    if (!file.commit())
        return false;
    // Owner rwx, group and others rx (0755), set after commit; false here means the file was
    // written but did not get these rights.
    return QFile::setPermissions(filePath(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                       | QFile::ExeOther);
}

bool remove(const QString &folder)
{
    return !folder.isEmpty() && QFile::remove(filePath(folder));
}

bool exists(const QString &folder)
{
    return !folder.isEmpty() && QFile::exists(filePath(folder));
}

} // namespace loftwing::desktoplauncher
