#include "core/filelist/localfilefacts.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace loftwing {

LocalFileFacts LocalFileFacts::of(int directoryFd, const char *path)
{
    struct statx status;
    if (::statx(directoryFd, path, AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_SIZE | STATX_MTIME, &status) == 0)
        return S_ISREG(status.stx_mode) ? LocalFileFacts{true, qint64(status.stx_size), qint64(status.stx_mtime.tv_sec)}
                                        : LocalFileFacts{};
    // A kernel (or a sandbox) without statx.
    struct stat plain;
    if (errno != ENOSYS || ::fstatat(directoryFd, path, &plain, 0) != 0 || !S_ISREG(plain.st_mode))
        return {};
    return {true, qint64(plain.st_size), qint64(plain.st_mtim.tv_sec)};
}

LocalFileFacts LocalFileFacts::of(const QString &path)
{
    return of(AT_FDCWD, QFile::encodeName(path).constData());
}

} // namespace loftwing
