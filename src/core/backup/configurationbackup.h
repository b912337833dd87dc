#pragma once

#include <QString>

namespace loftwing {

class SettingsStore;

// The configuration backup: "Restore.zip" in the program folder with every project container
// ("*.zip" below "Config", stored as they are, under their path from the program folder) and
// "registry", a copy of the whole settings store in its .reg form (deflated). The archive is
// encrypted with the password of the settings ("backupstore" unless changed). The passwords a
// keyring keeps travel in the archive's project containers, in the form of a project file
// without keyring; a restore puts them where the machine keeps passwords (ProjectPasswords).
namespace configurationbackup {

inline constexpr char kArchiveName[] = "Restore.zip";
inline constexpr char kRegistryEntry[] = "registry";

// The archive password; a setting, so that the built-in value is not the only one possible.
QString archivePassword(const SettingsStore &store);

struct Outcome
{
    bool ok = false;
    QString archivePath;
    QString error; // German, for a message box or standard error
    int projectFiles = 0;
};

// Writes the backup to archivePath (the program folder's "Restore.zip" when empty), replacing
// an older archive only when the new one is complete.
Outcome backUp(SettingsStore &store, const QString &archivePath = {});

// The message the window shows after a backup made from the menu.
QString doneMessage(const QString &programFolder);

// Puts the archive's contents back: every entry is checked and read before anything is written
// (only "registry" and "Config/.../*.zip" are taken; an absolute name, "..", another entry or a
// size beyond the limit refuses the whole archive); then the project containers are written
// beside their targets and renamed into place, and the settings store is replaced whole. On a
// refusal or a read error nothing is changed. Containers of projects the archive does not hold
// stay as they are.
Outcome restore(SettingsStore &store, const QString &archivePath);

} // namespace configurationbackup
} // namespace loftwing
