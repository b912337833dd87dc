#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace loftwing {

// Where the program keeps its data. All paths end with "/".
//
// The program folder is $LOFTWING_HOME when set; else the executable's folder when it holds a
// "Config" folder or a file "portable" (a portable install); else $XDG_DATA_HOME/Loftwing
// (~/.local/share/Loftwing). It is resolved once per process.
class ProgramFolders
{
public:
    // The resolution rule, as a pure function of its inputs.
    static QString resolve(const QProcessEnvironment &environment, const QString &executableFolder);

    // The program folder followed by subPath ("temp", "ok.wav").
    static QString programFolder(const QString &subPath = {});
    // programFolder + "Config/".
    static QString configFolder();
    // configFolder + project name + "/".
    static QString projectFolder(const QString &projectName);
    // The settings file "Loftwing.reg" in the program folder.
    static QString settingsFile();
    // The folder of the files installed with the programs (help, designs, sounds), followed by
    // subPath: <datadir>/loftwing as seen from the executable's folder (../share/loftwing for
    // programs in <prefix>/bin; in a build tree a link there leads to the source tree's "data").
    // Empty when there is no such folder, e.g. for a program copied elsewhere alone.
    static QString installedDataFolder(const QString &subPath = {});
    // The same as a pure function of the executable's folder.
    static QString installedDataFolderBeside(const QString &executableFolder);

    // True when the program folder is the executable's folder (a portable install, or
    // LOFTWING_HOME naming that folder).
    static bool isPortable();

    // Creates the program folder and its "Config" folder when missing and makes them private to
    // the user (0700), and the settings file too (0600) when it is there. The executable's folder
    // of a portable install may be shared with others and keeps its mode; only "Config" and the
    // settings file are made private there.
    static bool preparePrivateFolders();

    // Forgets the resolved folder, so that the next call resolves it again (tests change
    // LOFTWING_HOME between cases).
    static void reset();
};

} // namespace loftwing
