#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

struct stat;

namespace loftwing {

// What the file system tells of a file's content without reading it: its size, its
// modification time and the time its inode last changed (any write, a time set by hand, a
// rename or a change of mode), both in nanoseconds since the epoch. A file whose stamp is the
// same has not been written since, except within the clock tick of its last change.
struct FileStamp
{
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    static FileStamp of(const struct stat &status);
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// A content digest (64-bit XXH3) of a file and the stamp of the file it was read from.
struct FileDigest
{
    quint64 digest = 0;
    FileStamp stamp;
};

namespace filedigest {

// Reads the regular file at path in large blocks and digests it. Nothing when it cannot be
// opened or read, is no regular file, or was written while it was read (its stamp changed).
std::optional<FileDigest> digestOfFile(const QString &path);
// The digest of a text (its UTF-16 code units): entry names and time texts as keys.
quint64 digestOfText(const QString &text);
// The wall clock now, in nanoseconds since the epoch, as file times are given.
qint64 nowNs();

} // namespace filedigest

} // namespace loftwing
