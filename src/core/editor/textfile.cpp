#include "core/editor/textfile.h"

#include "core/base/legacytext.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace loftwing::textfile {

namespace {

constexpr qsizetype kBinaryProbeBytes = 64 * 1024;

// The Windows code page's bytes 0x80 to 0x9F and the characters they stand for.
constexpr char16_t kHighCharacters[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char toWindows1252(char16_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return char(character);
    for (int i = 0; i < 32; ++i) {
        if (kHighCharacters[i] == character)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

qint64 sizeOf(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : -1;
}

ReadResult decode(const QByteArray &bytes)
{
    ReadResult result;
    result.ok = true;
    result.looksBinary = bytes.left(kBinaryProbeBytes).contains('\0');
    if (legacytext::isValidUtf8(bytes.constData(), bytes.size())) {
        const bool marked = bytes.startsWith("\xEF\xBB\xBF");
        result.text = QString::fromUtf8(bytes.constData() + (marked ? 3 : 0), bytes.size() - (marked ? 3 : 0));
        if (marked)
            result.encoding = Encoding::Utf8WithByteOrderMark;
    } else {
        result.encoding = Encoding::Windows1252;
        result.text = legacytext::fromWindows1252(bytes.constData(), bytes.size());
    }
    return result;
}

ReadResult read(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        ReadResult failed;
        failed.error = QStringLiteral("Die Datei\n%1\nkann nicht gelesen werden: %2")
                           .arg(path, QFileInfo::exists(path) ? file.errorString()
                                                              : QStringLiteral("Sie ist nicht vorhanden."));
        return failed;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ReadResult failed;
        failed.error = QStringLiteral("Die Datei\n%1\nkann nicht gelesen werden: %2").arg(path, file.errorString());
        return failed;
    }
    return decode(bytes);
}

QByteArray encode(const QString &text, LineEndings form, Encoding encoding)
{
    const QByteArray ending = form == LineEndings::Windows ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    QByteArray out;
    out.reserve(text.size() + text.size() / 16 + 5);
    if (encoding == Encoding::Utf8WithByteOrderMark)
        out.append("\xEF\xBB\xBF");
    const auto append = [&](QStringView line) {
        if (encoding != Encoding::Windows1252) {
            out.append(line.toUtf8());
        } else {
            for (QChar c : line)
                out.append(toWindows1252(c.unicode()));
        }
        out.append(ending);
    };
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        append(QStringView(text).mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        append(QStringView(text).mid(start));
    return out;
}

QString write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QFile::Permissions kept = QFileInfo::exists(path) ? QFile::permissions(path) : QFile::Permissions();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    if (kept)
        QFile::setPermissions(path, kept);
    return {};
}

} // namespace loftwing::textfile
