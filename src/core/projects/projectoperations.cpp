#include "core/projects/projectoperations.h"

#include "core/base/fileops.h"
#include "core/base/privatefiles.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/projects/projectpasswords.h"
#include "core/projects/projectstore.h"

#include <QDir>
#include <QFile>

namespace loftwing {

ProjectOperations::ProjectOperations(SettingsStore &settings) : m_settings(settings)
{
}

ProjectOperations::Outcome ProjectOperations::checkTarget(const QString &from, const QString &to) const
{
    if (from.compare(to, Qt::CaseInsensitive) == 0)
        return Outcome::SameProject;
    if (ProjectStore(m_settings).exists(to))
        return Outcome::NameTaken;
    return Outcome::Done;
}

bool ProjectOperations::writeContainersUnder(const QString &from, const QString &to)
{
    ProjectStore store(m_settings);
    const ProjectContainer::ReadResult settings = store.readSettingsContainer(from);
    const ProjectContainer::ReadResult list = store.readListContainer(from);
    const auto unreadable = [](const ProjectContainer::ReadResult &result) {
        return result.status != ProjectContainer::Status::Ok && result.status != ProjectContainer::Status::Missing;
    };
    if (unreadable(settings)) {
        m_error = QStringLiteral("Die Projektdatei ") + from + QStringLiteral(" konnte nicht gelesen werden");
        return false;
    }
    if (unreadable(list)) {
        m_error = QStringLiteral("Die Dateiliste zum Projekt ") + from + QStringLiteral(" konnte nicht gelesen werden");
        return false;
    }
    privatefiles::ensureFolder(ProgramFolders::projectFolder(to));
    QString problem;
    const bool written =
        (settings.status == ProjectContainer::Status::Missing
         || ProjectContainer::write(ProjectStore::settingsFile(to), to, settings.data, &problem))
        && (list.status == ProjectContainer::Status::Missing || store.writeList(to, list.data, &problem));
    if (!written) {
        m_error = QStringLiteral("Die Projektdateien von ") + to + QStringLiteral(" konnten nicht geschrieben werden: ")
                + problem;
        return false;
    }
    // The content digests go along; without them the next check reads every file once more.
    QFile digests(ProjectStore::digestsFile(from));
    if (digests.open(QIODevice::ReadOnly))
        privatefiles::writeFile(ProjectStore::digestsFile(to), digests.readAll());
    if (!ProjectPasswords(m_settings).copy(from, to, &problem)) {
        m_error = problem;
        return false;
    }
    return true;
}

ProjectOperations::Outcome ProjectOperations::copy(const QString &from, const QString &to)
{
    m_error.clear();
    const Outcome target = checkTarget(from, to);
    if (target != Outcome::Done)
        return target;
    if (!writeContainersUnder(from, to))
        return Outcome::Failed;
    ProjectStore(m_settings).setAutorun(to, false);
    return Outcome::Done;
}

ProjectOperations::Outcome ProjectOperations::rename(const QString &from, const QString &to)
{
    m_error.clear();
    const Outcome target = checkTarget(from, to);
    if (target != Outcome::Done)
        return target;
    if (!writeContainersUnder(from, to))
        return Outcome::Failed;
    remove(from);
    ProjectStore(m_settings).setAutorun(to, false);
    return Outcome::Done;
}

void ProjectOperations::remove(const QString &name)
{
    if (name.isEmpty())
        return;
    m_settings.deleteValue(settingskeys::Projects, name);
    // A keyring that refuses leaves an entry no project reads; the project is gone all the same.
    QString ignored;
    ProjectPasswords(m_settings).remove(name, &ignored);
    const QString folder = ProgramFolders::projectFolder(name);
    fileops::deleteFilesIn(folder);
    if (fileops::folderIsEmpty(folder))
        QDir().rmdir(folder);
}

} // namespace loftwing
