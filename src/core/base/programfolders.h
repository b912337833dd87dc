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

    // Forgets the resolved folder, so that the next call resolves it again (tests change
    // LOFTWING_HOME between cases).
    static void reset();
};

} // namespace loftwing
