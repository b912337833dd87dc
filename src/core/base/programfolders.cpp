#include "core/base/programfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace loftwing {

namespace {

QString withTrailingSlash(const QString &path)
{
    const QString cleaned = QDir::cleanPath(path);
    return cleaned.endsWith(QLatin1Char('/')) ? cleaned : cleaned + QLatin1Char('/');
}

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object (tools, tests) the kernel still knows the executable.
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return executable.isEmpty() ? QString() : QFileInfo(executable).absolutePath();
}

struct Cache
{
    std::mutex mutex;
    QString programFolder;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

QString cachedProgramFolder()
{
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    if (c.programFolder.isEmpty())
        c.programFolder = ProgramFolders::resolve(QProcessEnvironment::systemEnvironment(), executableFolder());
    return c.programFolder;
}

} // namespace

QString ProgramFolders::resolve(const QProcessEnvironment &environment, const QString &executableFolder)
{
    const QString home = environment.value(QStringLiteral("LOFTWING_HOME"));
    if (!home.isEmpty())
        return withTrailingSlash(home);

    if (!executableFolder.isEmpty()) {
        const QDir folder(executableFolder);
        if (QFileInfo(folder.filePath(QStringLiteral("Config"))).isDir()
            || QFileInfo(folder.filePath(QStringLiteral("portable"))).isFile())
            return withTrailingSlash(executableFolder);
    }

    // The XDG base directory rules ignore a relative XDG_DATA_HOME.
    QString dataHome = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome)) {
        QString userHome = environment.value(QStringLiteral("HOME"));
        if (userHome.isEmpty())
            userHome = QDir::homePath();
        dataHome = userHome + QLatin1String("/.local/share");
    }
    return withTrailingSlash(dataHome + QLatin1String("/Loftwing"));
}

QString ProgramFolders::programFolder(const QString &subPath)
{
    return cachedProgramFolder() + subPath;
}

QString ProgramFolders::configFolder()
{
    return programFolder(QStringLiteral("Config/"));
}

QString ProgramFolders::projectFolder(const QString &projectName)
{
    return configFolder() + projectName + QLatin1Char('/');
}

QString ProgramFolders::settingsFile()
{
    return programFolder(QStringLiteral("Loftwing.reg"));
}

void ProgramFolders::reset()
{
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    c.programFolder.clear();
}

} // namespace loftwing
