#include "filemodes.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QStringList>

namespace loftwing::test {

int modeOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

namespace {

QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    QDirIterator iterator(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
    while (iterator.hasNext())
        entries.append(iterator.next());
    return entries;
}

} // namespace

QString entriesThatAreNotPrivate(const QString &folder, const QStringList &skip)
{
    const QDir base(folder);
    QString report;
    for (const QString &entry : entriesBelow(folder)) {
        const QString relative = base.relativeFilePath(entry);
        if (skip.contains(relative))
            continue;
        const int expected = QFileInfo(entry).isDir() ? 0700 : 0600;
        const int mode = modeOf(entry);
        if (mode != expected)
            report += relative + QStringLiteral(" 0") + QString::number(mode, 8) + QLatin1Char('\n');
    }
    return report;
}

void loosenEverythingBelow(const QString &folder)
{
    for (const QString &entry : entriesBelow(folder))
        setMode(entry, QFileInfo(entry).isDir() ? 0755 : 0644);
}

} // namespace loftwing::test
