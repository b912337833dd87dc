#pragma once

#include <QString>

namespace loftwing {

class SettingsStore;

// Takes over settings an administrator provided system-wide, once: when the user's settings
// have no "Version" yet and the system file holds the program's key, the whole key is copied
// into the user's settings. Then "Version" is set, so that this happens only on the first start.
// Returns true when settings were copied.
bool migrateSystemSettings(SettingsStore &userSettings, const QString &systemSettingsFile);

// The system-wide settings file: "Loftwing/Loftwing.reg" in the first folder of
// $XDG_CONFIG_DIRS (default /etc/xdg) that holds one; empty when there is none.
QString systemSettingsFile();

} // namespace loftwing
