#include "gui/widgets/defaultfiles.h"

#include "core/base/privatefiles.h"
#include "core/base/programfolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// The resources live in a static library, so they are registered by hand; the macro must stand
// outside any namespace.
static void registerDefaultResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace loftwing {

namespace {

// The installed copy of a shipped file or folder (<prefix>/share/loftwing/...) when there is one, so
// that designs a package adds are offered too; else the copy built into the program.
QString shippedSource(const QString &installedPath, const QString &builtInPath)
{
    const QString installed = ProgramFolders::installedDataFolder(installedPath);
    return !installed.isEmpty() && QFileInfo::exists(installed) ? installed : builtInPath;
}

// Single files that belong in the program folder itself (the sounds "fehler.wav" and "ok.wav").
// Each one is copied when it is missing; one that is there is never replaced.
void installRootFiles(const QDir &target)
{
    if (!target.exists())
        privatefiles::ensureFolder(target.path());
    QDirIterator files(QStringLiteral(":/rootfiles"), QDir::Files);
    while (files.hasNext()) {
        const QString name = QFileInfo(files.next()).fileName();
        const QString destination = target.filePath(name);
        if (QFileInfo::exists(destination))
            continue;
        const QString source = shippedSource(QStringLiteral("Sounds/") + name, QStringLiteral(":/rootfiles/") + name);
        if (QFile::copy(source, destination))
            QFile::setPermissions(destination,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

} // namespace

void installDefaultFiles(const QString &programFolder)
{
    registerDefaultResources();
    const QString root = QStringLiteral(":/defaults");
    const QDir target(programFolder);
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders) {
        if (target.exists(folder))
            continue;
        privatefiles::ensureFolder(target.filePath(folder));
        QDirIterator files(shippedSource(folder, root + QLatin1Char('/') + folder), QDir::Files);
        while (files.hasNext()) {
            const QString source = files.next();
            const QString destination = target.filePath(folder + QLatin1Char('/') + QFileInfo(source).fileName());
            if (QFile::copy(source, destination))
                QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                       | QFile::ReadOther);
        }
    }
    installRootFiles(target);
}

} // namespace loftwing
