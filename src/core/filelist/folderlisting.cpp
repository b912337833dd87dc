#include "core/filelist/folderlisting.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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

// What the walk needs to know of a name in a folder (links followed).
struct NameStatus
{
    mode_t type = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    FolderIdentity identity;
};

bool statusOf(int directoryFd, const char *name, NameStatus &status)
{
    struct statx facts;
    if (::statx(directoryFd, name, AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_INO, &facts)
        == 0) {
        status = {mode_t(facts.stx_mode & S_IFMT), qint64(facts.stx_size), qint64(facts.stx_mtime.tv_sec),
                  {makedev(facts.stx_dev_major, facts.stx_dev_minor), facts.stx_ino}};
        return true;
    }
    // A kernel (or a sandbox) without statx.
    struct stat plain;
    if (errno != ENOSYS || ::fstatat(directoryFd, name, &plain, 0) != 0)
        return false;
    status = {mode_t(plain.st_mode & S_IFMT), qint64(plain.st_size), qint64(plain.st_mtim.tv_sec),
              {plain.st_dev, plain.st_ino}};
    return true;
}

// The name as text, or a null text when it is not UTF-8: a name from an older system's
// character set would come back as another name, and the list would hold a file that does not
// exist and never the one that does. Plain ASCII, by far the most common, needs no check.
QString decodedName(const char *rawName)
{
    const size_t size = std::strlen(rawName);
    if (std::all_of(rawName, rawName + size, [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(rawName, qsizetype(size));
    QString name = QFile::decodeName(rawName);
    if (QFile::encodeName(name) != rawName)
        return {};
    return name;
}

bool isSkipped(const QStringList &skippedFolders, const QString &folder)
{
    return std::any_of(skippedFolders.cbegin(), skippedFolders.cend(),
                       [&](const QString &skip) { return skip.compare(folder, Qt::CaseInsensitive) == 0; });
}

} // namespace

bool folderIdentityOf(int directoryFd, const char *path, FolderIdentity &identity, bool &isFolder)
{
    NameStatus status;
    if (!statusOf(directoryFd, path, status))
        return false;
    identity = status.identity;
    isFolder = S_ISDIR(status.type);
    return true;
}

FolderListing FolderListing::read(const FolderToRead &folder, const WalkOptions &options)
{
    FolderListing listing;
    DIR *directory = ::opendir(QFile::encodeName(folder.path).constData());
    if (!directory)
        return listing;
    listing.opened = true;
    const int directoryFd = ::dirfd(directory);
    while (const dirent *item = ::readdir(directory)) {
        const char *rawName = item->d_name;
        if (std::strcmp(rawName, ".") == 0 || std::strcmp(rawName, "..") == 0)
            continue;
        // A walk for folders alone needs nothing of a plain file.
        if (options.foldersOnly && item->d_type == DT_REG)
            continue;
        NameStatus status;
        if (!statusOf(directoryFd, rawName, status))
            continue; // a dangling link or a file that vanished meanwhile
        const QString name = decodedName(rawName);
        if (name.isNull()) {
            listing.items.push_back({{}, QStringLiteral("! Übergangen, der Name ist kein UTF-8 (bitte umbenennen): ")
                                             + folder.path + escapedFileName(rawName)});
            continue;
        }
        if (S_ISDIR(status.type)) {
            if ((isHiddenFolderName(name) && !options.includeHiddenFolders) || !options.recursive)
                continue;
            QString path = folder.path + name + QLatin1Char('/');
            if (isSkipped(options.skippedFolders, path))
                continue;
            if (std::find(folder.ancestors.begin(), folder.ancestors.end(), status.identity) != folder.ancestors.end()) {
                listing.items.push_back({{}, QStringLiteral("! Ordner übersprungen, er verweist auf sich selbst: ") + path});
                continue;
            }
            std::vector<FolderIdentity> ancestors = folder.ancestors;
            ancestors.push_back(status.identity);
            listing.subfolders.push_back({std::move(path), std::move(ancestors)});
            continue;
        }
        if (!S_ISREG(status.type) || options.foldersOnly)
            continue;
        listing.items.push_back({DirectoryEntry{name, status.size, status.modifiedSeconds}, {}});
    }
    ::closedir(directory);
    return listing;
}

} // namespace loftwing
