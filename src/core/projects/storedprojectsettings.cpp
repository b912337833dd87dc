#include "core/projects/storedprojectsettings.h"

#include "core/projects/projectlock.h"
#include "core/projects/projectsettings.h"
#include "core/projects/projectstore.h"

namespace loftwing::storedprojectsettings {

QString update(SettingsStore &settingsStore, const QString &projectName,
               const std::function<bool(ProjectSettings &)> &change)
{
    const ProjectLock lock(projectName, 2000, ProjectLock::OwnLock::Join);
    if (!lock.isLocked())
        return lock.busyMessage();
    ProjectStore store(settingsStore);
    // The passwords too, wherever they are kept: a settings write without them would remove them
    // from the keyring.
    ProjectStore::SettingsRead read = store.readSettings(projectName);
    if (read.status != ProjectContainer::Status::Ok)
        return QStringLiteral("Die Projektdatei ") + projectName + QStringLiteral(" konnte nicht gelesen werden");
    // A password the keyring could not give would be taken for an empty one and removed there.
    if (!read.keyringProblem.isEmpty())
        return read.keyringProblem;
    ProjectSettings &settings = read.settings;
    if (!change(settings))
        return {};
    QString error;
    if (!store.writeSettings(projectName, settings, &error))
        return QStringLiteral("Die Projektdatei ") + projectName + QStringLiteral(" konnte nicht gespeichert werden: ")
               + error;
    return {};
}

} // namespace loftwing::storedprojectsettings
