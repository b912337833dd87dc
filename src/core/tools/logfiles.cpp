/*
 * Lists, trims and deletes the two kinds of log files, found by their masks in a project folder
 * without looking into subfolders.
 */
#include "core/tools/logfiles.h"

#include "core/base/fileops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace loftwing::logfiles {

QString maskOf(Kind kind)
{
    return kind == Kind::Protocol ? QStringLiteral("*.ftplog") : QStringLiteral("*.ftpsnd");
}

void trim(const QString &projectFolder)
{
    // Trimming is done per kind, so each kind keeps its own kKept newest files.
    for (const Kind kind : {Kind::Protocol, Kind::SendList})
        fileops::deleteOldestFiles(projectFolder, maskOf(kind), kKept);
}

QList<LogFile> list(const QString &projectFolder, Kind kind)
{
    QList<LogFile> files;
    const QFileInfoList found = QDir(projectFolder).entryInfoList({maskOf(kind)}, QDir::Files);
    for (const QFileInfo &file : found)
        files.append({file.fileName(), file.size(), file.lastModified()});
    // Newest first; the stable sort keeps the directory listing's order for files with the same
    // time.
    std::stable_sort(files.begin(), files.end(),
                     [](const LogFile &a, const LogFile &b) { return a.modified > b.modified; });
    return files;
}

int deleteAll(const QStringList &projectFolders)
{
    int deleted = 0;
    for (const QString &folder : projectFolders) {
        for (const Kind kind : {Kind::Protocol, Kind::SendList}) {
            for (const QString &name : QDir(folder).entryList({maskOf(kind)}, QDir::Files))
                deleted += QFile::remove(QDir(folder).filePath(name)) ? 1 : 0;
        }
    }
    return deleted;
}

} // namespace loftwing::logfiles
