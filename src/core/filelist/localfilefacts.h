#pragma once

#include "core/base/filedigest.h"

#include <QString>

namespace loftwing {

// What the change check needs to know of a local file: whether it is there as a regular file (a
// link to one counts), its size and its last-write time.
struct LocalFileFacts
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedSeconds = 0; // seconds since the epoch (UTC)
    FileStamp stamp;            // whether the content may have changed since a digest was taken

    // The facts of a path, relative to the open folder directoryFd (or AT_FDCWD). The kernel is
    // asked for the type, size and the two times only (statx), so file systems that compute other
    // fields lazily are spared the work.
    static LocalFileFacts of(int directoryFd, const char *path);
    static LocalFileFacts of(const QString &path);
};

} // namespace loftwing
