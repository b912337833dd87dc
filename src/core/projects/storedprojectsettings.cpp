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
    const ProjectContainer::ReadResult container = store.readSettingsContainer(projectName);
    if (container.status != ProjectContainer::Status::Ok)
        return QStringLiteral("Die Projektdatei ") + projectName + QStringLiteral(" konnte nicht gelesen werden");
    ProjectSettings settings = ProjectSettings::fromBytes(container.data);
    if (!change(settings))
        return {};
    QString error;
    if (!store.writeSettings(projectName, settings, &error))
        return QStringLiteral("Die Projektdatei ") + projectName + QStringLiteral(" konnte nicht gespeichert werden: ")
               + error;
    return {};
}

} // namespace loftwing::storedprojectsettings
