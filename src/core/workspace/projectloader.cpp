#include "core/workspace/projectloader.h"

#include "core/base/messages.h"
#include "core/base/privatefiles.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/filelist/liststream.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectlock.h"
#include "core/projects/projectstore.h"
#include "core/workspace/storedfilelist.h"
#include "core/workspace/workspace.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace loftwing {

namespace {

// Lists of an earlier layout held absolute names and no status column: their names become
// relative to the root folder, their status texts are dropped.
void convertEarlierLayout(std::vector<FileEntry> &entries, const QString &rootFolder)
{
    const qsizetype separator = rootFolder.size() - 1;
    for (FileEntry &entry : entries) {
        entry.statusText.clear();
        entry.markerText.clear();
        if (entry.entryName.size() > 3 && !entry.entryName.startsWith(QLatin1Char('.')))
            entry.entryName = QStringLiteral("..") + entry.entryName.mid(separator);
    }
}

} // namespace

ProjectLoader::ProjectLoader(Workspace &workspace, Messages &messages) : m_workspace(workspace), m_messages(messages)
{
}

void ProjectLoader::clearProject()
{
    m_workspace.project() = LoadedProject{};
    m_workspace.keepUnreadableListAtSave = false;
}

bool ProjectLoader::loadProjectSettings(const QString &name)
{
    clearProject();
    if (name.isEmpty())
        return false;

    SettingsStore &store = m_workspace.settings();
    LoadedProject &project = m_workspace.project();
    ProjectStore::SettingsRead read = ProjectStore(store).readSettings(name);
    bool ok = read.status == ProjectContainer::Status::Ok;
    if (!ok) {
        m_messages.showWarning(QStringLiteral("Die Projektdatei ") + name + QStringLiteral(" konnte nicht gelesen werden"));
    } else {
        if (!read.keyringProblem.isEmpty())
            m_workspace.writeToLog(QStringLiteral("! ") + read.keyringProblem);
        project.keyringProblem = read.keyringProblem;
        project.name = name;
        project.settings = std::move(read.settings);
        project.config = ProjectConfig::read(project.settings, PasswordProtection::fromSettings(store));
        const QString root = project.config.root;
        project.rootFolderExists = !root.isEmpty() && QFileInfo(root).isDir();
        if (project.rootFolderExists)
            project.rootFolder = QDir::cleanPath(root) + (root == QLatin1String("/") ? QString() : QStringLiteral("/"));
    }
    if (m_remembersLastProject)
        store.writeString(settingskeys::Default, QStringLiteral("LastAccount"), project.name);
    emit m_workspace.projectLoaded(project.name);
    return ok;
}

void ProjectLoader::loadFileList(const QString &name, bool checkAfterLoading)
{
    if (name.isEmpty())
        return;
    FileList &list = m_workspace.fileList();
    list.reset({});
    list.totals = {};
    m_workspace.contentDigests().clear();
    // A loaded list is in its stored order: no column shows a sort arrow.
    ListPresentation &presentation = m_workspace.listPresentation();
    presentation.sortState() = {};
    emit presentation.sortStateChanged();
    presentation.setRightCaption(QString());
    if (!loadProjectSettings(name))
        return;

    const LoadedProject &project = m_workspace.project();
    m_workspace.writeToLog(QStringLiteral("&Projekt ") + name + QStringLiteral(" geladen"));
    if (!project.rootFolderExists) {
        m_messages.showWarning(QStringLiteral("Der Stammordner : ") + project.config.root
                            + QStringLiteral(" existiert nicht mehr.\nDie Dateiliste wird nicht importiert."));
    } else {
        QElapsedTimer timer;
        timer.start();
        StoredFileList stored = readStoredFileList(name);
        if (stored.status == ProjectContainer::Status::Missing) {
            m_messages.showWarning(QStringLiteral("Die Dateiliste zum Projekt ") + name
                                + QStringLiteral(" ist nicht vorhanden"));
        } else if (stored.status != ProjectContainer::Status::Ok) {
            m_workspace.keepUnreadableListAtSave = true;
            m_messages.showWarning(QStringLiteral("Die Dateiliste zum Projekt ") + name
                                + QStringLiteral(" konnte nicht gelesen werden"));
        } else {
            liststream::ReadResult &stream = stored.list;
            if (stream.column1Caption != QLatin1String("Status"))
                convertEarlierLayout(stream.entries, project.rootFolder);
            if (stream.widthsFound)
                m_workspace.columnWidths = stream.widths;
            list.reset(std::move(stream.entries));
            loadContentDigests(name);
            if (!stream.ok) {
                m_workspace.keepUnreadableListAtSave = true;
                m_messages.showWarning(QStringLiteral("Die Dateiliste zum Projekt ") + name
                                    + QStringLiteral("\n ist beschädigt und kann nicht gelesen werden"));
            } else {
                m_workspace.writeToLog(QStringLiteral("&Dateilste geladen in %1 Sekunden")
                                      .arg(QString::asprintf("%g", double(timer.elapsed()) / 1000.0)));
                presentation.setRightCaption(QString::number(list.size()) + QStringLiteral(" Dateien"));
            }
        }
    }
    list.markSaved();
    presentation.setCaption(QStringLiteral("Dateiliste wurde nicht aktualisiert"), true);
    emit m_workspace.fileListLoaded(checkAfterLoading && project.config.checkAfterLoading);
}

bool ProjectLoader::saveFileList()
{
    if (m_workspace.currentProject().isEmpty())
        return false;
    BusyGuard busy(m_workspace);
    const ProjectLock lock(m_workspace.currentProject());
    return saveFileList(lock);
}

bool ProjectLoader::saveFileList(const ProjectLock &lock)
{
    const QString name = m_workspace.currentProject();
    if (name.isEmpty())
        return false;
    BusyGuard busy(m_workspace);
    if (!lock.isLocked()) {
        m_messages.showWarning(lock.busyMessage() + QStringLiteral("\nDie Dateiliste wurde nicht gespeichert."));
        return false;
    }
    const QString listFile = ProjectStore::listFile(name);
    if (m_workspace.keepUnreadableListAtSave && QFile::exists(listFile)) {
        // The list that could not be read may still be saved by hand; it is not overwritten.
        const QString keptAs =
            listFile + QStringLiteral(".unlesbar-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        if (QFile::rename(listFile, keptAs)) {
            privatefiles::restrictFile(keptAs);
            m_workspace.writeToLog(QStringLiteral("&Die unlesbare Dateiliste wurde als %1 aufbewahrt")
                                  .arg(QDir::toNativeSeparators(keptAs)));
        }
    }
    QString error;
    const QByteArray stream = liststream::write(m_workspace.fileList().entries(), m_workspace.columnWidths);
    if (!ProjectStore(m_workspace.settings()).writeList(name, stream, &error)) {
        m_messages.showWarning(QStringLiteral("Die Dateiliste zum Projekt ") + name
                            + QStringLiteral(" konnte nicht gespeichert werden:\n") + error);
        return false;
    }
    m_workspace.keepUnreadableListAtSave = false;
    saveContentDigests(name);
    m_workspace.fileList().markSaved();
    return true;
}

void ProjectLoader::loadContentDigests(const QString &name)
{
    // Missing or damaged digests are no error: they are taken again where they are needed.
    QFile file(ProjectStore::digestsFile(name));
    m_workspace.contentDigests() =
        file.open(QIODevice::ReadOnly) ? ContentDigests::fromBytes(file.readAll()) : ContentDigests();
}

void ProjectLoader::saveContentDigests(const QString &name)
{
    QString error;
    const QByteArray bytes = m_workspace.contentDigests().toBytes(m_workspace.fileList().entries());
    if (!privatefiles::writeFile(ProjectStore::digestsFile(name), bytes, &error))
        m_workspace.writeToLog(QStringLiteral("! Die Prüfsummen der gesendeten Dateien konnten nicht gespeichert werden "
                                              "(die nächste Prüfung liest die Dateien erneut): ")
                               + error);
}

void ProjectLoader::switchProject(const QString &name, bool clientMode)
{
    if (m_changing || name == m_workspace.currentProject())
        return;
    m_changing = true;
    {
        BusyGuard busy(m_workspace);
        if (m_workspace.fileList().hasUnsavedChanges())
            saveFileList();
        m_workspace.saveLogFiles(m_messages);
        loadFileList(name, !clientMode);
    }
    m_changing = false;
}

} // namespace loftwing
