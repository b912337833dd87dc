/*
 * Takes over an earlier version's data once. importIfPresent finds the old archive and rewrites
 * its readable entries into "import.zip". It then reads that copy, or the original when no copy
 * exists, and hands each entry to takeOver. takeOver files the entry by its suffix as a project's
 * file list, an autorun tick or the project's settings. Unreadable or refused entries are
 * collected, escaped and without duplicates, in the outcome's failed list, and that list decides
 * whether the old archive is deleted at the end.
 */
#include "core/backup/earlierdataimport.h"

#include "core/backup/ziparchive.h"
#include "core/base/fileops.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/ftp/ftpreplyparser.h"
#include "core/projects/projectsettings.h"
#include "core/projects/projectstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace loftwing::earlierdataimport {

namespace {

const QString kPasswordKey = settingskeys::Base + QStringLiteral("\\Datensicherung");
// This is 512 MiB (536,870,912 bytes). A larger entry is refused in both passes instead of being
// read into memory.
constexpr qint64 kMaximumEntrySize = 512ll * 1024 * 1024;

QString earlierArchive()
{
    // Order matters: when both files exist, the first name is taken and the second is left alone.
    for (const char *name : {"Loftwing.con", "Acc.con"}) {
        const QString path = ProgramFolders::programFolder(QLatin1String(name));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// A project name taken from an entry: one plain name, nothing that could reach another folder.
bool isPlainName(const QString &name)
{
    return ziparchive::isSafeEntryName(name) && !name.contains(QLatin1Char('/'));
}

bool takeOver(SettingsStore &store, const QString &entryName, const QByteArray &data)
{
    // Entries sit at the archive's top: a name with a folder in it is refused, not shortened.
    if (!isPlainName(entryName))
        return false;
    ProjectStore projects(store);
    const QFileInfo entry(entryName);
    // suffix() is the text after the last dot, and it is lower-cased here, so "a.b.FTPBIN" counts
    // as the file list of project "a.b".
    const QString suffix = entry.suffix().toLower();
    if (suffix == QLatin1String("ftpbin")) {
        const QString project = entry.completeBaseName();
        if (!isPlainName(project) || !projects.writeList(project, data))
            return false;
        // A tick from a ".planer" entry read before stays.
        if (!projects.exists(project))
            projects.setAutorun(project, false);
        return true;
    }
    if (suffix == QLatin1String("planer")) {
        const QString project = entry.completeBaseName();
        if (!isPlainName(project))
            return false;
        projects.setAutorun(project, true);
        return true;
    }
    // Any other suffix, or none, makes the whole entry name the project name; "site1", for
    // example, gets the settings parsed from its bytes.
    if (!isPlainName(entryName) || !projects.writeSettings(entryName, ProjectSettings::fromBytes(data)))
        return false;
    if (!projects.exists(entryName))
        projects.setAutorun(entryName, false);
    return true;
}

} // namespace

QString archivePassword(const SettingsStore &store)
{
    return store.readString(kPasswordKey, QStringLiteral("ImportKennwort"));
}

Outcome importIfPresent(SettingsStore &store)
{
    Outcome outcome;
    const QDir config(ProgramFolders::configFolder());
    const QString archive = earlierArchive();
    // Hidden entries count too, so a configuration folder holding only a hidden file blocks the
    // import. Without an archive, attempted stays false.
    if (!config.exists() || !config.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) || archive.isEmpty())
        return outcome;
    outcome.attempted = true;
    const QString password = archivePassword(store);

    // The copy: every entry that can be read, written again with a sound directory.
    const QString repaired = ProgramFolders::programFolder(QStringLiteral("import.zip"));
    QList<std::pair<QString, QByteArray>> entries;
    {
        // This reader exists only inside this block, so its archive is closed before the copy is
        // opened below.
        ziparchive::Reader reader;
        if (reader.open(archive, password)) {
            QList<ziparchive::Source> readable;
            for (int index = 0; index < reader.entries().size(); ++index) {
                const QString name = reader.entries().at(index).name;
                if (std::optional<QByteArray> data = reader.read(index, kMaximumEntrySize))
                    readable.append({name, {}, *data, ziparchive::Compression::Deflate});
                else
                    outcome.failed.append(ftp::escapeControlCharacters(name));
            }
            // A failed write leaves no copy, so the next step opens the original archive instead.
            ziparchive::write(repaired, readable, password);
        }
    }
    ziparchive::Reader reader;
    if (!reader.open(QFileInfo::exists(repaired) ? repaired : archive, password)) {
        outcome.failed.append(QFileInfo(archive).fileName());
    } else {
        const SettingsStore::Batch batch(store);
        for (int index = 0; index < reader.entries().size(); ++index) {
            const QString name = reader.entries().at(index).name;
            const std::optional<QByteArray> data = reader.read(index, kMaximumEntrySize);
            // A name already listed as unreadable in the first pass is not added again. Names are
            // escaped before the comparison, which matches how they were stored.
            if (data && takeOver(store, name, *data))
                ++outcome.imported;
            else if (!outcome.failed.contains(ftp::escapeControlCharacters(name)))
                outcome.failed.append(ftp::escapeControlCharacters(name));
        }
    }

    // The old log folder is removed whatever the import's outcome.
    const QString oldLogs = ProgramFolders::programFolder(QStringLiteral("Logfiles"));
    if (QFileInfo(oldLogs).isDir()) {
        fileops::deleteFilesIn(oldLogs);
        QDir().rmdir(oldLogs);
    }
    QFile::remove(repaired);
    // The archive is kept while anything failed, including the archive itself not opening.
    if (outcome.failed.isEmpty())
        QFile::remove(archive);
    return outcome;
}

} // namespace loftwing::earlierdataimport
