#include "core/base/fileops.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace loftwing::fileops {

namespace {

// Plain files directly in the folder, hidden ones included.
constexpr QDir::Filters plainFiles = QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot;

} // namespace

bool ensureFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

bool folderIsEmpty(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QDir folder(path);
    return folder.exists()
           && folder.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

int deleteOldestFiles(const QString &folder, const QString &mask, int keep)
{
    // A path of three characters or less is a root ("/", "C:\") or close to it: never clean
    // those up by mistake.
    if (folder.size() <= 3 || mask.isEmpty())
        return 0;
    const QDir directory(folder);
    if (!directory.exists())
        return 0;

    struct Candidate
    {
        qint64 modified;
        QString name;
    };
    QList<Candidate> candidates;
    for (const QFileInfo &info : directory.entryInfoList({mask}, plainFiles))
        candidates.append({info.lastModified().toMSecsSinceEpoch(), info.fileName()});

    const qsizetype excess = candidates.size() - std::max(keep, 0);
    if (excess <= 0)
        return 0;
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.modified != b.modified)
            return a.modified < b.modified;
        return a.name < b.name;
    });
    // A file that refuses to go is counted all the same: retrying it on every call would not
    // help, and the next newer file must stay.
    for (qsizetype i = 0; i < excess; ++i)
        QFile::remove(directory.filePath(candidates.at(i).name));
    return int(excess);
}

int deleteFilesIn(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    const QDir directory(folder);
    if (!directory.exists())
        return 0;
    int deleted = 0;
    for (const QString &name : directory.entryList(plainFiles)) {
        if (QFile::remove(directory.filePath(name)))
            ++deleted;
    }
    return deleted;
}

QString tempFolder()
{
    QString path = QDir::tempPath();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString specialFolder(const QString &name)
{
    if (name.compare(QLatin1String("DESKTOP"), Qt::CaseInsensitive) == 0)
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (name.compare(QLatin1String("START MENU"), Qt::CaseInsensitive) == 0)
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    // "QUICK LAUNCH" has no counterpart on Linux desktops.
    return {};
}

qint64 fileSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

bool moveToTrash(const QStringList &paths)
{
    if (paths.isEmpty())
        return true;
    // The home trash lives in the user's data folder. Qt creates the Trash folder there but not
    // a missing data folder, and then puts the "trash" into the working directory instead.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    bool allMoved = true;
    for (const QString &path : paths) {
        if (!QFile::moveToTrash(path))
            allMoved = false;
    }
    return allMoved;
}

bool moveFileIntoFolder(const QString &file, const QString &folder)
{
    const QFileInfo source(file);
    if (!source.isFile() || !QFileInfo(folder).isDir())
        return false;
    const QString target = QDir(folder).filePath(source.fileName());
    const QFileInfo targetInfo(target);
    // Already there: removing the "old" target would delete the file itself.
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == source.canonicalFilePath())
        return true;
    if (targetInfo.exists() && !QFile::remove(target))
        return false;
    if (QFile::rename(file, target))
        return true;
    // Across file systems a rename cannot work: copy, then remove the original.
    if (!QFile::copy(file, target))
        return false;
    return QFile::remove(file);
}

} // namespace loftwing::fileops
