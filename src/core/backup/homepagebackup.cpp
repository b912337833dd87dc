/*
 * Builds a site's zip archive. filesOf turns a file list into root-relative paths, archiveNameFor
 * fixes the extension of the chosen name, and write joins each path to the root folder and passes
 * the pairs to ziparchive::write without a password.
 */
#include "core/backup/homepagebackup.h"

#include "core/base/pathtext.h"
#include "core/filelist/filelist.h"

#include <QFile>
#include <QFileInfo>

namespace loftwing::homepagebackup {

QStringList filesOf(const FileList &list)
{
    QStringList files;
    files.reserve(list.size());
    for (const FileEntry &entry : list.entries())
        files.append(pathtext::unixFullName(entry.entryName));
    return files;
}

QString archiveNameFor(const QString &chosenName)
{
    const QFileInfo chosen(chosenName);
    if (chosen.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0)
        return chosenName;
    // Only the last suffix is swapped: "site.tar" becomes "site.zip" and "site" becomes
    // "site.zip", while "site.ZIP" was already returned unchanged above.
    const QString withoutSuffix =
        chosen.suffix().isEmpty() ? chosenName : chosenName.left(chosenName.size() - chosen.suffix().size() - 1);
    return withoutSuffix + QStringLiteral(".zip");
}

Outcome write(const QString &archivePath, const QString &rootFolder, const QStringList &files,
              const ziparchive::Progress &progress)
{
    QString root = rootFolder;
    // The slash keeps "C:/web" and "bilder/logo.gif" from running together into
    // "C:/webbilder/logo.gif".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    QList<ziparchive::Source> sources;
    sources.reserve(files.size());
    for (const QString &file : files)
        sources.append({file, root + file, {}, ziparchive::Compression::Deflate});
    const ziparchive::WriteResult written = ziparchive::write(archivePath, sources, {}, progress);
    Outcome outcome;
    outcome.cancelled = written.cancelled;
    outcome.missing = written.missing;
    outcome.error = written.error;
    // A failed or cancelled write reports 0 packed, even when entries were added before closing.
    outcome.packed = written.ok ? written.packed : 0;
    return outcome;
}

} // namespace loftwing::homepagebackup
