/*
 * Decodes legacy bytes. A strict UTF-8 check decides first, and bytes that fail it are mapped byte
 * for byte as Windows-1252, which cannot fail.
 */
#include "core/base/legacytext.h"

namespace loftwing::legacytext {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; the five unassigned bytes keep
// their Latin-1 control code points.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

bool isValidUtf8(const char *data, qsizetype size)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int follow = 0;
        char32_t minimum = 0;
        char32_t point = 0;
        // The lead byte fixes the length of the sequence and the smallest code point that length
        // may encode. Bytes 0x80 to 0xBF and 0xF8 and above are no leads.
        if ((lead & 0xE0) == 0xC0) {
            follow = 1;
            minimum = 0x80;
            point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            follow = 2;
            minimum = 0x800;
            point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            follow = 3;
            minimum = 0x10000;
            point = lead & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= follow; ++k) {
            // A sequence cut off by the end of the data is invalid.
            if (i + k >= size || (bytes[i + k] & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (bytes[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and points beyond U+10FFFF are rejected. For example, C0 80
        // gives point 0, which is under the minimum 0x80, and ED A0 80 gives 0xD800.
        if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += follow + 1;
    }
    return true;
}

QString fromWindows1252(const char *data, qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        // Each byte yields one UTF-16 unit, so the sized text is filled completely. Only 0x80 to
        // 0x9F go through the table; other bytes keep their value, so 0xE9 gives U+00E9.
        out[i] = (byte >= 0x80 && byte < 0xA0) ? QChar(kHighControls[byte - 0x80]) : QChar(byte);
    }
    return text;
}

QString decode(const char *data, qsizetype size)
{
    if (isValidUtf8(data, size))
        return QString::fromUtf8(data, size);
    return fromWindows1252(data, size);
}

} // namespace loftwing::legacytext
