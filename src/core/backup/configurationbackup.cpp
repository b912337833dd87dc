#include "core/backup/configurationbackup.h"

#include "core/backup/ziparchive.h"
#include "core/base/privatefiles.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/projects/projectstore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace loftwing::configurationbackup {

namespace {

const QString kPasswordKey = settingskeys::Base + QStringLiteral("\\Datensicherung");
constexpr qint64 kMaximumEntrySize = 512ll * 1024 * 1024;
constexpr qint64 kMaximumTotalSize = 4ll * 1024 * 1024 * 1024;
const QString kRestoringSuffix = QStringLiteral(".wiederherstellen");

bool isContainerEntry(const QString &name)
{
    return name.startsWith(QLatin1String("Config/")) && name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)
        && name.count(QLatin1Char('/')) >= 1;
}

// The project whose settings container the file is ("Config/<project>/Projekt.zip"); empty for
// every other file.
QString projectOfSettingsFile(const QString &path)
{
    const QFileInfo file(path);
    const QString project = file.dir().dirName();
    return QDir::cleanPath(ProjectStore::settingsFile(project)) == QDir::cleanPath(file.absoluteFilePath()) ? project
                                                                                                : QString();
}

// What the archive holds of a container file: the file as it is, or, for a project whose
// passwords the keyring keeps, its settings with those passwords in the form of a project file
// without keyring, so that a restore on a machine without one still has them.
std::optional<ziparchive::Source> containerSource(SettingsStore &store, const QString &programFolder,
                                                  const QString &path, QString *problem)
{
    ziparchive::Source source{QDir(programFolder).relativeFilePath(path), path, {}, ziparchive::Compression::Store};
    const QString project = projectOfSettingsFile(path);
    if (project.isEmpty() || !store.keyring())
        return source;
    const ProjectStore::SettingsRead read = ProjectStore(store).readSettings(project);
    if (!read.keyringProblem.isEmpty()) {
        *problem = read.keyringProblem;
        return std::nullopt;
    }
    if (read.keyringPasswords.isEmpty())
        return source;
    source.localPath.clear();
    source.data = ProjectContainer::pack(project, read.settings.toBytes(), problem);
    if (source.data.isEmpty())
        return std::nullopt;
    return source;
}

// The passwords of the restored projects go where this machine keeps them: with a keyring
// there, their fields in the project files emptied. Without one they stay in the files. A
// password the keyring refuses stays in its file too.
void keepRestoredPasswords(SettingsStore &store, const QStringList &restoredFiles)
{
    if (!store.keyring())
        return;
    ProjectStore projects(store);
    for (const QString &path : restoredFiles) {
        const QString project = projectOfSettingsFile(path);
        if (project.isEmpty())
            continue;
        const ProjectContainer::ReadResult container = projects.readSettingsContainer(project);
        if (container.status != ProjectContainer::Status::Ok)
            continue;
        projects.writeSettings(project, ProjectSettings::fromBytes(container.data));
    }
}

} // namespace

QString archivePassword(const SettingsStore &store)
{
    if (store.valueExists(kPasswordKey, QStringLiteral("Kennwort")))
        return store.readString(kPasswordKey, QStringLiteral("Kennwort"));
    return QStringLiteral("backupstore");
}

Outcome backUp(SettingsStore &store, const QString &archivePath)
{
    Outcome outcome;
    const QString programFolder = ProgramFolders::programFolder();
    outcome.archivePath = archivePath.isEmpty() ? programFolder + QLatin1String(kArchiveName) : archivePath;
    QList<ziparchive::Source> sources;
    QDirIterator containers(ProgramFolders::configFolder(), {QStringLiteral("*.zip")}, QDir::Files,
                            QDirIterator::Subdirectories);
    while (containers.hasNext()) {
        const QString path = containers.next();
        QString problem;
        std::optional<ziparchive::Source> source = containerSource(store, programFolder, path, &problem);
        if (!source) {
            outcome.error = QStringLiteral("Die Sicherung ") + outcome.archivePath
                          + QStringLiteral(" konnte nicht geschrieben werden: ") + problem;
            return outcome;
        }
        sources.append(std::move(*source));
    }
    std::sort(sources.begin(), sources.end(),
              [](const ziparchive::Source &a, const ziparchive::Source &b) { return a.entryName < b.entryName; });
    outcome.projectFiles = int(sources.size());
    // A store that holds nothing yet is saved as its empty key, so that every backup has one.
    if (!store.keyExists(settingskeys::Base))
        store.createKey(settingskeys::Base);
    const QByteArray registry = store.exportKey(settingskeys::Base);
    if (!registry.isEmpty())
        sources.append({QLatin1String(kRegistryEntry), {}, registry, ziparchive::Compression::Deflate});

    const ziparchive::WriteResult written = ziparchive::write(outcome.archivePath, sources, archivePassword(store));
    if (!written.ok || !written.missing.isEmpty()) {
        outcome.error = QStringLiteral("Die Sicherung ") + outcome.archivePath
                      + QStringLiteral(" konnte nicht geschrieben werden: ")
                      + (written.ok ? written.missing.join(QStringLiteral(", ")) : written.error);
        QFile::remove(outcome.archivePath);
        return outcome;
    }
    // The archive holds the scrambled passwords, those of the keyring too: for the user alone.
    privatefiles::restrictFile(outcome.archivePath);
    outcome.ok = true;
    return outcome;
}

QString doneMessage(const QString &programFolder)
{
    return QStringLiteral("Im Ordner des Loftwing\r\r") + programFolder
         + QStringLiteral("\r\rwurde die Datei \"Restore.zip\" erstellt.\r\r"
                          "In dieser Datei sind alle Informationen zu den Projekten und die Konfigurationdes Loftwing "
                          "gespeichert.\r\rKopieren Sie diese Datei an einen sicheren Ort!\r\r"
                          "Um den jetzt gesicherten Zustand wiederherzustellen kopieren Sie nach einem "
                          "Systemwechsel,Datenverlust etc. die Datei Restore.zip in den Ordner des Loftwing und "
                          "startenhier in diesem Menü das Tool \"Wiederherstellen der Konfiguration u. aller "
                          "Projekte\"\r\r");
}

Outcome restore(SettingsStore &store, const QString &archivePath)
{
    Outcome outcome;
    outcome.archivePath = archivePath;
    const auto refuse = [&outcome](const QString &why) {
        outcome.error = QStringLiteral("Die Sicherung ") + outcome.archivePath
                      + QStringLiteral(" wurde nicht wiederhergestellt, nichts wurde verändert: ") + why;
        return outcome;
    };
    ziparchive::Reader reader;
    QString error;
    if (!reader.open(archivePath, archivePassword(store), &error))
        return refuse(error);

    // Everything is checked and read first.
    QList<std::pair<QString, QByteArray>> containers;
    QByteArray registry;
    qint64 total = 0;
    for (int index = 0; index < reader.entries().size(); ++index) {
        const ziparchive::Entry &entry = reader.entries().at(index);
        const bool folder = entry.name.endsWith(QLatin1Char('/'));
        const QString name = folder ? entry.name.chopped(1) : entry.name;
        if (!ziparchive::isSafeEntryName(name))
            return refuse(QStringLiteral("unzulässiger Name im Archiv: ") + entry.name);
        if (folder)
            continue;
        const bool isRegistry = name == QLatin1String(kRegistryEntry);
        if (!isRegistry && !isContainerEntry(name))
            return refuse(QStringLiteral("unerwarteter Eintrag im Archiv: ") + entry.name);
        if (entry.size < 0 || entry.size > kMaximumEntrySize || total + entry.size > kMaximumTotalSize)
            return refuse(QStringLiteral("Eintrag zu groß: ") + entry.name);
        total += entry.size;
        std::optional<QByteArray> data = reader.read(index, kMaximumEntrySize, &error);
        if (!data)
            return refuse(entry.name + QStringLiteral(": ") + error);
        if (isRegistry)
            registry = std::move(*data);
        else
            containers.append({name, std::move(*data)});
    }
    if (!registry.isEmpty()) {
        // The settings must be one whole export of the program's key before anything is replaced.
        QTemporaryDir scratch;
        SettingsStore check(scratch.filePath(QStringLiteral("check.reg")));
        if (!check.importKey(registry) || !check.keyExists(settingskeys::Base))
            return refuse(QStringLiteral("die gesicherten Einstellungen sind unlesbar"));
    }

    // Then written beside their targets, and renamed into place only when all were written.
    const QString programFolder = ProgramFolders::programFolder();
    QStringList written;
    for (const auto &[name, data] : std::as_const(containers)) {
        const QString target = programFolder + name;
        if (!privatefiles::createMissingFolders(QFileInfo(target).path())
            || !privatefiles::writeFile(target + kRestoringSuffix, data, &error)) {
            for (const QString &path : std::as_const(written))
                QFile::remove(path + kRestoringSuffix);
            return refuse(name + QStringLiteral(": ") + error);
        }
        written.append(target);
    }
    for (const QString &target : std::as_const(written)) {
        if (::rename(QFile::encodeName(target + kRestoringSuffix).constData(), QFile::encodeName(target).constData())
            != 0) {
            outcome.error = QStringLiteral("Die Datei ") + target + QStringLiteral(" konnte nicht ersetzt werden.");
            return outcome;
        }
    }
    if (!registry.isEmpty() && !store.importKey(registry)) {
        outcome.error = QStringLiteral("Die Einstellungen konnten nicht ersetzt werden: ") + store.lastWriteError();
        return outcome;
    }
    // After the settings, whose password protection keys the restored passwords were written with.
    keepRestoredPasswords(store, written);
    outcome.projectFiles = int(containers.size());
    outcome.ok = true;
    return outcome;
}

} // namespace loftwing::configurationbackup
