#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The program's data folder holds project containers and the settings store, whose passwords
// are only scrambled, and logs that name servers, users and files. Everything the program
// creates there is for the user alone: folders 0700, files 0600, whatever the umask. Existing
// folders and files are tightened when the program writes them again.
namespace loftwing::privatefiles {

inline constexpr mode_t kFolderMode = 0700;
inline constexpr mode_t kFileMode = 0600;

// Creates the missing folders of path, each 0700; folders that exist keep their mode.
bool createMissingFolders(const QString &path);
// createMissingFolders, then sets the folder at path itself to 0700. False when the folder
// cannot be created or made private.
bool ensureFolder(const QString &path);
// Sets an existing file to 0600. False when it is missing or its mode cannot be changed.
bool restrictFile(const QString &path);
// Writes bytes to path as a private file: to a temporary file, made 0600 before anything is
// written into it, then renamed over the old file, which gives up its mode with it. The
// folder must exist. On failure the old file is untouched and error says why.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace loftwing::privatefiles
