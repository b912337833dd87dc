#include "core/base/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <sys/stat.h>

namespace loftwing::privatefiles {

namespace {

constexpr mode_t kModeBits = 07777;

bool setMode(const QString &path, mode_t mode)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status;
    if (::stat(encoded.constData(), &status) != 0)
        return false;
    return (status.st_mode & kModeBits) == mode || ::chmod(encoded.constData(), mode) == 0;
}

} // namespace

bool createMissingFolders(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    for (QString current = folder; !QFileInfo::exists(current);) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString &created : missing) {
        const QByteArray encoded = QFile::encodeName(created);
        // The umask may take bits away from mkdir's mode, even the owner's: chmod is not
        // subject to it. A folder that another process has just made is left as it is.
        if (::mkdir(encoded.constData(), kFolderMode) == 0)
            ::chmod(encoded.constData(), kFolderMode);
        else if (errno != EEXIST)
            return false;
    }
    return QFileInfo(folder).isDir();
}

bool ensureFolder(const QString &path)
{
    return createMissingFolders(path) && setMode(path, kFolderMode);
}

bool restrictFile(const QString &path)
{
    return QFileInfo(path).isFile() && setMode(path, kFileMode);
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // QSaveFile gives the temporary file the mode of the file it replaces (or 0666 less the
    // umask); it is narrowed while still empty.
    const bool written = file.open(QIODevice::WriteOnly)
                      && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                      && file.write(bytes) == bytes.size() && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}

} // namespace loftwing::privatefiles
