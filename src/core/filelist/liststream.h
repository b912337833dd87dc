#pragma once

#include "core/filelist/fileentry.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace loftwing {

// The stored form of a file list: the component stream of a list view ("TPF0", class
// "TListView", component "dateien") whose "Columns" collection and "Items.Data" binary value
// carry the list. Texts are written as UTF-8 short strings cut at 255 bytes on a character
// boundary; reading accepts UTF-8 and falls back to Windows-1252 for texts that are not valid
// UTF-8 (lists made by the Windows program).
namespace liststream {

struct ColumnWidths
{
    int status = 180; // width of the "Status" column
    int size = 80;    // width of the " Größe " column
};

// Writes the list. Deterministic: the same entries and widths always give the same bytes.
// Returns an empty array for a list too large for the format's 32-bit sizes (over 2 GiB).
QByteArray write(const std::vector<FileEntry> &entries, const ColumnWidths &widths);

struct ReadResult
{
    bool ok = false;                // the whole stream was understood
    std::vector<FileEntry> entries; // on failure: the entries read before the fault
    ColumnWidths widths;            // from the stream where present, else the defaults
    bool widthsFound = false;       // at least one of the two widths came from the stream
    QString column1Caption;         // "Status" in the current layout
    QString error;                  // on failure: what was wrong, for the log (not shown to users)
};

// Where read() takes a stream from piece by piece. Its length is known before the first byte;
// the pieces may have any size.
class StreamSource
{
public:
    virtual ~StreamSource() = default;

    // The length of the whole stream in bytes.
    virtual qint64 size() const = 0;
    // Copies the next bytes of the stream to buffer, at most capacity of them, and returns how
    // many; 0 when no more come (at the end, or when reading failed).
    virtual qint64 readInto(char *buffer, qint64 capacity) = 0;
};

// Reads a stream. Never crashes on hostile input: lengths past the end and counts that cannot
// fit in the remaining bytes are refused.
ReadResult read(const QByteArray &stream);

// Reads a stream from a source through a window of 256 KiB (larger only for a single value that
// is larger), so that the stream is never held whole. The result is the one read() gives for the
// whole stream at once. A source that stops before its size fails the read.
ReadResult read(StreamSource &source);

} // namespace liststream
} // namespace loftwing
