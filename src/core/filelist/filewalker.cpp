#include "core/filelist/filewalker.h"

#include "core/filelist/exclusionrules.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace loftwing {

namespace {

// The bytes of a name as text: printable ASCII as it is, every other byte as \xHH.
QString escapedFileName(const char *rawName)
{
    QString text;
    for (const char *byte = rawName; *byte; ++byte) {
        const auto value = static_cast<unsigned char>(*byte);
        if (value >= 0x20 && value < 0x7f)
            text += QLatin1Char(char(value));
        else
            text += QStringLiteral("\\x") + QString::number(value, 16).rightJustified(2, QLatin1Char('0'));
    }
    return text;
}

using FolderIdentity = std::pair<dev_t, ino_t>;

struct PendingFolder
{
    QString path; // with trailing "/"
    std::vector<FolderIdentity> ancestors;
};

} // namespace

bool isHiddenFolderName(QStringView name)
{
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

bool FileWalker::skipped(const QString &folder) const
{
    return std::any_of(skippedFolders.cbegin(), skippedFolders.cend(),
                       [&](const QString &skip) { return skip.compare(folder, Qt::CaseInsensitive) == 0; });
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
    if (!onFile)
        return;
    if (mode == Mode::Excluding) {
        foldersVisited = 0;
        filesSeen = 0;
    }
    stopRequested = false;
    QString start = startFolder;
    if (start.size() > 1 && start.endsWith(QLatin1Char('/')))
        start.chop(1);
    struct stat startStatus;
    if (start.isEmpty() || ::stat(QFile::encodeName(start).constData(), &startStatus) != 0
        || !S_ISDIR(startStatus.st_mode))
        return;

    const bool excludesNothing = namepatterns::excludesNothing(m_masks);
    // Depth first: a folder's files, then each of its subfolders in the order found, each with
    // everything below it, before the next subfolder.
    std::vector<PendingFolder> stack;
    stack.push_back({start.endsWith(QLatin1Char('/')) ? start : start + QLatin1Char('/'),
                     {{startStatus.st_dev, startStatus.st_ino}}});
    while (!stack.empty() && !stopRequested) {
        const PendingFolder folder = std::move(stack.back());
        stack.pop_back();
        if (mode == Mode::Excluding)
            ++foldersVisited;
        if (onFolder)
            onFolder(folder.path);
        const QByteArray encoded = QFile::encodeName(folder.path);
        DIR *directory = ::opendir(encoded.constData());
        if (!directory)
            continue;
        const int directoryFd = ::dirfd(directory);
        std::vector<PendingFolder> subfolders;
        while (!stopRequested) {
            const dirent *item = ::readdir(directory);
            if (!item)
                break;
            const char *rawName = item->d_name;
            if (std::strcmp(rawName, ".") == 0 || std::strcmp(rawName, "..") == 0)
                continue;
            struct stat status;
            if (::fstatat(directoryFd, rawName, &status, 0) != 0)
                continue; // a dangling link or a file that vanished meanwhile
            const QString name = QFile::decodeName(rawName);
            if (QFile::encodeName(name) != rawName) {
                // A name from an older system's character set comes back as another name: the
                // list would hold a file that does not exist and never the one that does.
                if (onSkipped)
                    onSkipped(QStringLiteral("! Übergangen, der Name ist kein UTF-8 (bitte umbenennen): ") + folder.path
                              + escapedFileName(rawName));
                continue;
            }
            if (S_ISDIR(status.st_mode)) {
                if ((isHiddenFolderName(name) && !includeHiddenFolders) || !recursive)
                    continue;
                const QString path = folder.path + name + QLatin1Char('/');
                if (skipped(path))
                    continue;
                const FolderIdentity identity{status.st_dev, status.st_ino};
                if (std::find(folder.ancestors.begin(), folder.ancestors.end(), identity) != folder.ancestors.end()) {
                    if (onSkipped)
                        onSkipped(QStringLiteral("! Ordner übersprungen, er verweist auf sich selbst: ") + path);
                    continue;
                }
                std::vector<FolderIdentity> ancestors = folder.ancestors;
                ancestors.push_back(identity);
                subfolders.push_back({path, std::move(ancestors)});
                continue;
            }
            if (!S_ISREG(status.st_mode))
                continue;
            const DirectoryEntry entry{name, qint64(status.st_size), qint64(status.st_mtim.tv_sec)};
            if (mode == Mode::Including) {
                if (matchesAnyMask(name))
                    onFile(folder.path, entry);
            } else {
                ++filesSeen;
                if (excludesNothing || !matchesAnyMask(name))
                    onFile(folder.path, entry);
            }
        }
        ::closedir(directory);
        for (auto subfolder = subfolders.rbegin(); subfolder != subfolders.rend(); ++subfolder)
            stack.push_back(std::move(*subfolder));
    }
}

} // namespace loftwing
