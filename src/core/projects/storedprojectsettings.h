#pragma once

#include <QString>

#include <functional>

namespace loftwing {

class ProjectSettings;
class SettingsStore;

namespace storedprojectsettings {

// Changes the stored settings of the named project: reads them (the passwords from wherever they
// are kept; nothing is written when the keyring cannot give them), lets change alter them and, when
// change says it did, writes them back, all under the project's lock (joining a lock this process
// holds, as the automatic run does). Empty on success, else the German reason.
QString update(SettingsStore &settingsStore, const QString &projectName,
               const std::function<bool(ProjectSettings &)> &change);

} // namespace storedprojectsettings
} // namespace loftwing
