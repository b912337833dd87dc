#pragma once

#include <QByteArray>
#include <QString>

// Reading a text file for the editor and writing it back: the line-ending form of saving, the
// character encoding the file came in, and the checks that keep a binary or huge file from being
// opened as text unasked.
namespace loftwing::textfile {

// Windows ends every line with CR LF, UNIX with LF; both end the last line too.
enum class LineEndings { Windows, Unix };
// UTF-8 for files that are valid UTF-8 (with or without the byte-order mark they began with),
// else the Windows code page the old program wrote.
enum class Encoding { Utf8, Utf8WithByteOrderMark, Windows1252 };

// Above this size the editor asks before it opens a file.
inline constexpr qint64 kLargeFileBytes = 64 * 1024 * 1024;

struct ReadResult
{
    bool ok = false;
    QString error;         // German, for the user, when not ok
    QString text;
    Encoding encoding = Encoding::Utf8;
    bool looksBinary = false; // a NUL byte in the first 64 KiB
};

// The file's size, or -1 when it is missing or not a regular file.
qint64 sizeOf(const QString &path);
ReadResult read(const QString &path);
// Decodes bytes as read() does; looksBinary is set from the bytes.
ReadResult decode(const QByteArray &bytes);
// The text's lines, each ended in the form given (an ending at the very end of the text closes
// the last line and adds no empty one), in the encoding given. Characters the Windows code page
// lacks are written as "?".
QByteArray encode(const QString &text, LineEndings form, Encoding encoding);

// Writes through a temporary file in the same folder that replaces the old file only when it
// was written completely, so a failed save loses neither the old file nor the text. Empty on
// success, else the German reason.
QString write(const QString &path, const QByteArray &bytes);

} // namespace loftwing::textfile
