/*
 * Drives a walk over a local folder tree: find() checks the start folder, hands it to a
 * FolderReadAhead that reads folders on worker threads, then takes each folder in walk order,
 * reports it through onFolder and filters its files through the masks before calling onFile. Items
 * the reading passed over go to onSkipped instead. Including mode reports the files that match;
 * Excluding mode reports the files that do not match and counts folders and files. stopRequested
 * is checked after each handler, so a handler can end the walk at once.
 */
#include "core/filelist/filewalker.h"

#include "core/base/workerthreads.h"
#include "core/filelist/exclusionrules.h"
#include "core/filelist/folderlisting.h"
#include "core/filelist/folderreadahead.h"

#include <QFile>

#include <fcntl.h>

namespace loftwing {

bool isHiddenFolderName(QStringView name)
{
    // Only the exact name ".well-known" is exempt; ".git" or ".well-known2" count as hidden.
    return name.startsWith(u'.') && name != u".well-known";
}

FileWalker::FileWalker() : m_masks{QStringLiteral("*")}
{
}

void FileWalker::setMasks(const QString &masks)
{
    m_masks = namepatterns::prepare(masks);
}

bool FileWalker::matchesMask(QStringView name, QStringView mask)
{
    return namepatterns::matchMask(name, mask);
}

bool FileWalker::matchesAnyMask(QStringView name) const
{
    return namepatterns::matchesAny(name, m_masks);
}

void FileWalker::walkMatching(const QString &startFolder)
{
    find(startFolder, Mode::Including);
}

void FileWalker::walkNotMatching(const QString &startFolder)
{
    find(startFolder, Mode::Excluding);
}

void FileWalker::find(const QString &startFolder, Mode mode)
{
    // Without a file handler there is nothing to report, so the walk does not start.
    if (!onFile)
        return;
    // Only walkNotMatching resets the counters, since only it increments them.
    if (mode == Mode::Excluding) {
        foldersVisited = 0;
        filesSeen = 0;
    }
    stopRequested = false;
    QString start = startFolder;
    // The trailing slash is dropped except on "/" itself, so that exactly one is added below:
    // "/data/" becomes "/data" and then "/data/".
    if (start.size() > 1 && start.endsWith(QLatin1Char('/')))
        start.chop(1);
    FolderIdentity startIdentity;
    bool startIsFolder = false;
    // An empty, unreadable or non-folder start ends the walk without reporting anything.
    if (start.isEmpty() || !folderIdentityOf(AT_FDCWD, QFile::encodeName(start).constData(), startIdentity, startIsFolder)
        || !startIsFolder)
        return;

    // Worked out once per walk: when the masks exclude nothing, Excluding mode reports every file
    // without matching its name.
    const bool excludesNothing = namepatterns::excludesNothing(m_masks);
    // One reader more than usual: the walking thread spends most of its time on its handlers,
    // and readers that stay well ahead of it let it take every folder ready-made.
    FolderReadAhead folders({start.endsWith(QLatin1Char('/')) ? start : start + QLatin1Char('/'), {startIdentity}},
                            {skippedFolders, recursive, includeHiddenFolders, foldersOnly},
                            WorkerThreads::defaultCount() + 1);
    while (!stopRequested) {
        const QString *folder = folders.nextFolder();
        if (!folder)
            break;
        if (mode == Mode::Excluding)
            ++foldersVisited;
        if (onFolder)
            onFolder(*folder);
        // Checked again so that onFolder can stop the walk before the folder's listing is taken.
        if (stopRequested)
            break;
        const FolderListing listing = folders.takeListing();
        for (const FolderListing::Item &item : listing.items) {
            if (stopRequested)
                break;
            if (!item.skipped.isEmpty()) {
                if (onSkipped)
                    onSkipped(item.skipped);
                continue;
            }
            const DirectoryEntry &entry = item.file;
            if (mode == Mode::Including) {
                if (matchesAnyMask(entry.name))
                    onFile(*folder, entry);
            } else {
                ++filesSeen;
                if (excludesNothing || !matchesAnyMask(entry.name))
                    onFile(*folder, entry);
            }
        }
    }
}

} // namespace loftwing
