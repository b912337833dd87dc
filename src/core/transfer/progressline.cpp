#include "core/transfer/progressline.h"

#include "core/transfer/transferprogress.h"

#include <QStringList>

#include <algorithm>

namespace loftwing::progressline {

namespace {

// Below this many columns a name says too little to be worth showing.
constexpr int kShortestName = 8;
const QString kEllipsis = QStringLiteral("…");
const QString kGap = QStringLiteral("  ");

QString withoutControlCharacters(QString name)
{
    for (QChar &character : name) {
        if (character.category() == QChar::Other_Control || character.category() == QChar::Other_Format)
            character = u'?';
    }
    return name;
}

// A byte count as the status bar writes a rate, with "b" below one kilobyte.
QString bytesText(qint64 bytes)
{
    return bytes < 1024 ? QString::number(bytes) + QStringLiteral(" b") : TransferProgress::rateText(bytes);
}

} // namespace

qint64 secondsLeft(const ProgressLineState &state)
{
    if (state.bytesTotal <= 0 || state.bytesPerSecond <= 0)
        return -1;
    const qint64 left = std::max<qint64>(0, state.bytesTotal - state.bytesDone);
    return (left + state.bytesPerSecond - 1) / state.bytesPerSecond;
}

QString text(const ProgressLineState &state, int width)
{
    QStringList parts;
    // A run that only deletes has no files to send: no "0/0".
    if (state.filesTotal > 0)
        parts.append(QStringLiteral("%1/%2 Dateien").arg(state.filesDone).arg(state.filesTotal));
    else if (state.filesTotal < 0)
        parts.append(state.filesDone == 1 ? QStringLiteral("1 Datei") : QStringLiteral("%1 Dateien").arg(state.filesDone));
    if (state.bytesTotal > 0) {
        parts.append(bytesText(state.bytesDone) + u'/' + bytesText(state.bytesTotal));
        if (state.bytesPerSecond >= 0)
            parts.append(bytesText(state.bytesPerSecond) + QStringLiteral("/s"));
        const qint64 seconds = secondsLeft(state);
        if (seconds >= 0)
            parts.append(QStringLiteral("noch ") + TransferProgress::clockText(seconds * 1000));
    }
    QString line = parts.join(kGap);
    const int columns = std::max(1, width - 1);
    if (line.size() > columns)
        return line.left(columns);

    const QString name = withoutControlCharacters(state.currentName);
    const QString gap = line.isEmpty() ? QString() : kGap;
    const int room = columns - int(line.size() + gap.size());
    if (name.isEmpty() || room < kShortestName)
        return line;
    line += gap;
    if (name.size() <= room)
        return line + name;
    return line + kEllipsis + name.right(room - kEllipsis.size());
}

} // namespace loftwing::progressline
