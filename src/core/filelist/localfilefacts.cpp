/*
 * Gathers the type, size and times of a local file for the change check. It asks statx first and
 * falls back to fstatat only when the kernel reports statx as missing. Anything that is not a
 * regular file, or cannot be queried, gives the default facts, with exists false.
 */
#include "core/filelist/localfilefacts.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace loftwing {

namespace {

qint64 nanoseconds(const struct statx_timestamp &time)
{
    // Whole seconds and the nanosecond part as one count; 5 s and 250 ns give 5000000250.
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

LocalFileFacts LocalFileFacts::of(int directoryFd, const char *path)
{
    struct statx status;
    if (::statx(directoryFd, path, AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME, &status)
        == 0) {
        if (!S_ISREG(status.stx_mode))
            return {};
        const qint64 size = qint64(status.stx_size);
        return {true, size, qint64(status.stx_mtime.tv_sec),
                FileStamp{size, nanoseconds(status.stx_mtime), nanoseconds(status.stx_ctime)}};
    }
    // A kernel (or a sandbox) without statx.
    struct stat plain;
    // errno still holds the statx failure here. Only ENOSYS leads to the fallback; a missing file
    // or any other error gives the defaults at once.
    if (errno != ENOSYS || ::fstatat(directoryFd, path, &plain, 0) != 0 || !S_ISREG(plain.st_mode))
        return {};
    return {true, qint64(plain.st_size), qint64(plain.st_mtim.tv_sec), FileStamp::of(plain)};
}

LocalFileFacts LocalFileFacts::of(const QString &path)
{
    return of(AT_FDCWD, QFile::encodeName(path).constData());
}

} // namespace loftwing
