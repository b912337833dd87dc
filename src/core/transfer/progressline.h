#pragma once

#include <QString>

namespace loftwing {

// What a one-line progress display shows of a running transfer.
struct ProgressLineState
{
    int filesDone = 0;
    int filesTotal = -1;     // -1: not known in advance (a folder tree being fetched); 0: none to send
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;   // 0: no byte count (nothing but empty files, or deletions)
    qint64 bytesPerSecond = -1; // -1: not measured yet
    QString currentName;     // the file or step under way; may be empty
};

// The text of the progress line of loftwing-cli on a terminal:
// "3/10 Dateien  1,20 mb/5,00 mb  350,00 kb/s  noch 00:00:12  bilder/foto 1.jpg". Parts
// that are not known are left out.
namespace progressline {

// The line for a terminal of this many columns: never longer than width - 1, so that the
// cursor never wraps. A name that does not fit loses its beginning ("…der/foto 1.jpg"), the
// end being what tells the files apart; control characters show as "?".
QString text(const ProgressLineState &state, int width);

// The seconds left at this rate; -1 when they cannot be told.
qint64 secondsLeft(const ProgressLineState &state);

} // namespace progressline

} // namespace loftwing
