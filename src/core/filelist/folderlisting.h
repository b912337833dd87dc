#pragma once

#include "core/filelist/filewalker.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <utility>
#include <vector>

namespace loftwing {

// A folder as the file system knows it, whatever path led there: a link that leads back to a
// folder on the walked path is told by it.
using FolderIdentity = std::pair<dev_t, ino_t>;

// A folder a walk is going to read: its path (with trailing "/") and the folders on the way to
// it, itself included.
struct FolderToRead
{
    QString path;
    std::vector<FolderIdentity> ancestors;
};

// What a walk enters and reports; see FileWalker.
struct WalkOptions
{
    QStringList skippedFolders;
    bool recursive = false;
    bool includeHiddenFolders = false;
    bool foldersOnly = false;
};

// What reading one folder found: its files and the log lines of what it passed over, both in
// the order of the folder's listing, and the subfolders to walk in that order.
struct FolderListing
{
    // A file, or (when skipped is not empty) the log line of something passed over.
    struct Item
    {
        DirectoryEntry file;
        QString skipped;
    };

    bool opened = false;
    std::vector<Item> items;
    std::vector<FolderToRead> subfolders;

    // Reads a folder: one pass over its listing and one question to the file system per name
    // (statx for the type, size, time and identity). A name that vanished between the listing
    // and the question is passed over, as if it had been gone before. Safe on any thread.
    static FolderListing read(const FolderToRead &folder, const WalkOptions &options);
};

// The identity of a folder and whether path (relative to directoryFd) is one; false when the
// path cannot be asked about.
bool folderIdentityOf(int directoryFd, const char *path, FolderIdentity &identity, bool &isFolder);

} // namespace loftwing
