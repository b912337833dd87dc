#pragma once

#include <QString>
#include <QStringList>

// Small file-system helpers. They fail quietly: a missing file or folder gives false, empty
// or -1 as stated, nothing is shown to the user.
namespace loftwing::fileops {

// Creates the folder with all missing parents unless it already exists.
bool ensureFolder(const QString &path);
// True only when the folder exists and holds nothing.
bool folderIsEmpty(const QString &path);
// Deletes the files matching folder + mask (wildcards "*" and "?"), oldest by last-write time
// first, then by name, until at most keep remain. Only for a folder path longer than three
// characters and a non-empty mask. A file that cannot be deleted still counts as removed.
// Returns the number of files removed.
int deleteOldestFiles(const QString &folder, const QString &mask, int keep);
// Deletes every file directly in the folder (subfolders stay). Returns the number deleted.
int deleteFilesIn(const QString &folder);
// The system's temporary folder without a trailing separator.
QString tempFolder();
// "DESKTOP", "START MENU" (the applications menu folder) or "QUICK LAUNCH" (none on Linux:
// empty); the name matches ignoring case; empty when unknown.
QString specialFolder(const QString &name);
// The 64-bit size of the file; -1 when it cannot be opened for reading.
qint64 fileSize(const QString &path);
// Moves files or folders to the desktop's trash. Returns false if any could not be moved.
bool moveToTrash(const QStringList &paths);
// Moves a file into a folder, replacing a file of the same name there; across file systems by
// copy and remove.
bool moveFileIntoFolder(const QString &file, const QString &folder);

} // namespace loftwing::fileops
