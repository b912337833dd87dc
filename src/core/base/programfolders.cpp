/*
 * Resolves the program folder once per process and builds every other path from it. resolved()
 * caches that folder under a mutex, together with whether it is the executable's folder. The
 * getters read through that cache, and reset() empties it. resolve() is the rule as a pure
 * function. The installed data folder is found separately, once.
 */
#include "core/base/programfolders.h"

#include "core/base/privatefiles.h"
#include "loftwing_installdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace loftwing {

namespace {

// cleanPath strips any trailing "/" but keeps the root, so "/opt/x//" gives "/opt/x/" and "/"
// stays "/".
QString withTrailingSlash(const QString &path)
{
    const QString cleaned = QDir::cleanPath(path);
    return cleaned.endsWith(QLatin1Char('/')) ? cleaned : cleaned + QLatin1Char('/');
}

// Empty when neither the application object nor /proc can tell the folder.
QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object (tools, tests) the kernel still knows the executable.
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return executable.isEmpty() ? QString() : QFileInfo(executable).absolutePath();
}

// The cached answer; an empty programFolder means not yet resolved, since resolve() always ends
// with "/".
struct Resolved
{
    QString programFolder;
    bool portable = false;
};

struct Cache
{
    std::mutex mutex;
    Resolved resolved;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

// Returns a copy, so a caller keeps a consistent pair even if reset() runs meanwhile.
Resolved resolved()
{
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    if (c.resolved.programFolder.isEmpty()) {
        const QString folderOfExecutable = executableFolder();
        const QString folder = ProgramFolders::resolve(QProcessEnvironment::systemEnvironment(), folderOfExecutable);
        // Also when LOFTWING_HOME names the executable's folder: that folder is not ours alone.
        c.resolved = {folder, !folderOfExecutable.isEmpty() && folder == withTrailingSlash(folderOfExecutable)};
    }
    return c.resolved;
}

} // namespace

QString ProgramFolders::resolve(const QProcessEnvironment &environment, const QString &executableFolder)
{
    const QString home = environment.value(QStringLiteral("LOFTWING_HOME"));
    // A non-empty LOFTWING_HOME wins, whether or not that folder exists.
    if (!home.isEmpty())
        return withTrailingSlash(home);

    if (!executableFolder.isEmpty()) {
        const QDir folder(executableFolder);
        // Either marker makes a portable install: a Config folder, or a plain file named portable.
        if (QFileInfo(folder.filePath(QStringLiteral("Config"))).isDir()
            || QFileInfo(folder.filePath(QStringLiteral("portable"))).isFile())
            return withTrailingSlash(executableFolder);
    }

    // The XDG base directory rules ignore a relative XDG_DATA_HOME.
    QString dataHome = environment.value(QStringLiteral("XDG_DATA_HOME"));
    // With XDG_DATA_HOME unset and HOME=/home/u, the result is /home/u/.local/share/Loftwing/.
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
    return resolved().programFolder + subPath;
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

QString ProgramFolders::installedDataFolderBeside(const QString &executableFolder)
{
    if (executableFolder.isEmpty())
        return {};
    const QString folder = QDir(executableFolder).filePath(QStringLiteral(LOFTWING_DATA_FROM_BINDIR));
    return QFileInfo(folder).isDir() ? withTrailingSlash(QFileInfo(folder).absoluteFilePath()) : QString();
}

QString ProgramFolders::installedDataFolder(const QString &subPath)
{
    // Computed on the first call only; reset() does not clear it.
    static const QString folder = installedDataFolderBeside(executableFolder());
    return folder.isEmpty() ? QString() : folder + subPath;
}

bool ProgramFolders::isPortable()
{
    return resolved().portable;
}

bool ProgramFolders::preparePrivateFolders()
{
    // The executable's folder of a portable install keeps its mode and counts as ready.
    const bool programFolderReady = isPortable() || privatefiles::ensureFolder(programFolder());
    // Written only when a setting changes; until then it would stay as an earlier version left it.
    if (QFileInfo::exists(settingsFile()))
        privatefiles::restrictFile(settingsFile());
    // Config is tried even when the program folder failed; true only when both succeed.
    return privatefiles::ensureFolder(configFolder()) && programFolderReady;
}

void ProgramFolders::reset()
{
    Cache &c = cache();
    // Takes the same lock as resolved(), so a resolution running at the same time cannot mix with
    // the reset.
    const std::lock_guard lock(c.mutex);
    c.resolved = {};
}

} // namespace loftwing
