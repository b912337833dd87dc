#pragma once

#include <QString>

namespace loftwing {

class SettingsStore;

// The one-time takeover of an earlier version's data: when the configuration folder exists and
// is empty and the program folder holds "Loftwing.con" (else "Acc.con"), its entries become the
// projects: "NAME.ftpbin" the file list of project NAME (not ticked for automatic runs),
// "NAME.planer" ticks NAME for automatic runs, any other "NAME" the settings of project NAME.
namespace earlierdataimport {

struct Outcome
{
    bool attempted = false; // there was something to import
    int imported = 0;       // entries taken over
    QStringList failed;     // entries that could not be taken over (names shown escaped)
};

// The archive's password: a setting, empty unless set, so that archives without one open.
QString archivePassword(const SettingsStore &store);

// Imports when the conditions above hold. The archive is first copied entry by entry into
// "import.zip" (which leaves out what cannot be read and gives the copy a sound directory);
// the copy is read when it could be written, else the archive itself. Every entry name must be
// a plain name: nothing may land outside its project's folder. Afterwards the old "Logfiles"
// folder is emptied and removed, "import.zip" is deleted, and the archive too when every entry
// came through.
Outcome importIfPresent(SettingsStore &store);

} // namespace earlierdataimport
} // namespace loftwing
