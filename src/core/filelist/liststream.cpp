#include "core/filelist/liststream.h"

#include "core/base/legacytext.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

// Layout of what write() produces (every integer little-endian):
//
//   "TPF0"
//   short string "TListView", short string "dateien"
//   "Columns"     collection of the seven columns; each item is 01 (list begin), the properties
//                 "Caption" and "Width", and 00. No order values. Captions in plain ASCII are
//                 short strings (type 6), the others UTF-8 strings (type 20) so that no reader
//                 has to guess their code page. Widths take the smallest of the 8, 16 and 32-bit
//                 integer types that holds them, as the component writer does. The widths of the
//                 "Status" and " Größe " columns are the caller's; the others are fixed, because
//                 loading sets them afresh anyway. Other column properties (minimum, maximum,
//                 alignment, ...) are left out for the same reason.
//   "Items.Data"  binary value (type 10) holding the entries, see readItems()
//   00            end of the properties
//   00            end of the (empty) child list
//
// read() follows the complete value type table, so streams with more properties (those of
// the Windows program) load as well. Property names are matched ignoring case, as the component
// reader does; a second "Items.Data" replaces the entries of the first. Its rules for damaged
// input:
// - every length and count is checked against the bytes that are left before anything is read
//   or allocated; lists and collections may nest at most kMaximumDepth deep;
// - the size at the start of Items.Data must equal the length of the binary value, otherwise
//   the block is refused before any entry is taken from it; a count that cannot fit into the
//   block is refused as well;
// - a stream cut off inside Items.Data keeps every entry that arrived completely;
// - the 16-bit sub-item image indexes after the entries must be there for every sub-text, or
//   (as from older writers) be missing altogether; their values are not used;
// - bytes after the end of the child list are ignored, as the component reader ignores them.

namespace loftwing::liststream {

using namespace Qt::StringLiterals;

namespace {

enum ValueType : unsigned char {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUtf8String = 20,
};

constexpr char kSignature[] = "TPF0";
constexpr char kClassName[] = "TListView";
constexpr char kComponentName[] = "dateien";

constexpr int kSubTextCount = 6;
constexpr int kShortStringMaximum = 255;
// Image index, state image index, overlay index, sub-text count, data word, name length byte.
constexpr int kEntryHeaderSize = 5 * 4 + 1;
// The length byte of a sub-text and its 16-bit image index.
constexpr int kSubTextOverhead = 1 + 2;
constexpr int kItemsHeaderSize = 8;
// Deeper than any stream the component writer makes; a bound for the recursion on lists.
constexpr int kMaximumDepth = 32;

struct ColumnLayout
{
    const char16_t *caption;
    int width; // -1: the status width of the caller, -2: the size width of the caller
};

constexpr std::array<ColumnLayout, 7> kColumns = {{
    {u"Name", 200},
    {u"Status", -1},
    {u"", 0},
    {u" Größe ", -2},
    {u"Geändert am", 122},
    {u"", 0},
    {u"Transfer", 122},
}};

// --- writing ------------------------------------------------------------------------------

// The UTF-8 form of text, cut at 255 bytes before the first character that does not fit
// whole. Lone surrogates become U+FFFD. Returns the byte count; stores the bytes at out only
// when Store is set, so that the same code measures and writes.
template <bool Store>
int encodeShortText(const QString &text, char *out)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype count = text.size();
    int used = 0;
    for (qsizetype i = 0; i < count; ++i) {
        char32_t point = units[i];
        if (point < 0x80) {
            if (used == kShortStringMaximum)
                break;
            if constexpr (Store)
                out[used] = char(point);
            ++used;
            continue;
        }
        int width = 3;
        bool pair = false;
        if (point < 0x800) {
            width = 2;
        } else if (QChar::isHighSurrogate(point) && i + 1 < count && QChar::isLowSurrogate(units[i + 1])) {
            point = QChar::surrogateToUcs4(char16_t(point), units[i + 1]);
            width = 4;
            pair = true;
        } else if (QChar::isSurrogate(point)) {
            point = 0xFFFD;
        }
        if (used + width > kShortStringMaximum)
            break;
        if constexpr (Store) {
            auto *o = reinterpret_cast<unsigned char *>(out + used);
            switch (width) {
            case 2:
                o[0] = 0xC0 | (point >> 6);
                o[1] = 0x80 | (point & 0x3F);
                break;
            case 3:
                o[0] = 0xE0 | (point >> 12);
                o[1] = 0x80 | ((point >> 6) & 0x3F);
                o[2] = 0x80 | (point & 0x3F);
                break;
            default:
                o[0] = 0xF0 | (point >> 18);
                o[1] = 0x80 | ((point >> 12) & 0x3F);
                o[2] = 0x80 | ((point >> 6) & 0x3F);
                o[3] = 0x80 | (point & 0x3F);
                break;
            }
        }
        used += width;
        if (pair)
            ++i;
    }
    return used;
}

int shortTextSize(const QString &text)
{
    return encodeShortText<false>(text, nullptr);
}

char *putInt32(char *out, qint32 value)
{
    const auto bits = quint32(value);
    out[0] = char(bits & 0xFF);
    out[1] = char((bits >> 8) & 0xFF);
    out[2] = char((bits >> 16) & 0xFF);
    out[3] = char((bits >> 24) & 0xFF);
    return out + 4;
}

char *putShortText(char *out, const QString &text)
{
    const int size = encodeShortText<true>(text, out + 1);
    out[0] = char(size);
    return out + 1 + size;
}

void appendInt32(QByteArray &out, qint32 value)
{
    char bytes[4];
    putInt32(bytes, value);
    out.append(bytes, 4);
}

void appendShortAscii(QByteArray &out, const char *text)
{
    const auto size = qsizetype(std::strlen(text));
    out.append(char(size));
    out.append(text, size);
}

void appendInteger(QByteArray &out, qint32 value)
{
    if (value >= -128 && value <= 127) {
        out.append(char(vaInt8));
        out.append(char(value));
    } else if (value >= -32768 && value <= 32767) {
        out.append(char(vaInt16));
        out.append(char(value & 0xFF));
        out.append(char((value >> 8) & 0xFF));
    } else {
        out.append(char(vaInt32));
        appendInt32(out, value);
    }
}

void appendCaption(QByteArray &out, const QString &caption)
{
    const QByteArray utf8 = caption.toUtf8();
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    if (ascii && utf8.size() <= kShortStringMaximum) {
        out.append(char(vaString));
        out.append(char(utf8.size()));
    } else {
        out.append(char(vaUtf8String));
        appendInt32(out, qint32(utf8.size()));
    }
    out.append(utf8);
}

QByteArray headerAndColumns(const ColumnWidths &widths)
{
    QByteArray out;
    out.append(kSignature, 4);
    appendShortAscii(out, kClassName);
    appendShortAscii(out, kComponentName);
    appendShortAscii(out, "Columns");
    out.append(char(vaCollection));
    for (const ColumnLayout &column : kColumns) {
        out.append(char(vaList));
        appendShortAscii(out, "Caption");
        appendCaption(out, QString::fromUtf16(column.caption));
        appendShortAscii(out, "Width");
        appendInteger(out, column.width == -1 ? widths.status : column.width == -2 ? widths.size : column.width);
        out.append(char(vaNull));
    }
    out.append(char(vaNull));
    return out;
}

const QString &subText(const FileEntry &entry, int index)
{
    switch (index) {
    case 0:
        return entry.statusText;
    case 1:
        return entry.markerText;
    case 2:
        return entry.sizeText;
    case 3:
        return entry.modifiedText;
    case 4:
        return entry.sentText;
    default:
        return entry.transferText;
    }
}

// --- reading ------------------------------------------------------------------------------

bool isAscii(const uchar *data, qsizetype size)
{
    uchar any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= data[i];
    return any < 0x80;
}

// UTF-8 where the bytes are valid UTF-8, Windows-1252 otherwise; plain ASCII, by far the most
// common, is taken without the check.
QString decodeText(const uchar *data, qsizetype size)
{
    if (size == 0)
        return {};
    const char *chars = reinterpret_cast<const char *>(data);
    if (isAscii(data, size))
        return QString::fromLatin1(chars, size);
    if (legacytext::isValidUtf8(chars, size))
        return QString::fromUtf8(chars, size);
    return legacytext::fromWindows1252(chars, size);
}

// Sub-texts repeat a lot: a handful of status texts, the same sizes and dates. A text whose
// bytes equal an earlier one of its column that is still in the column's table shares that
// string instead of being decoded into a new one; a list of 100,000 files then holds each size
// text once instead of 100,000 times. The table has one slot per hash of the bytes, and a text
// takes over its slot from the one before. The bytes compared are those of the stream, which
// outlives the reading.
class RepeatingTextDecoder
{
public:
    const QString &decode(const uchar *data, int size)
    {
        // FNV-1a over the bytes (sub-texts are short).
        quint32 hash = 2166136261u;
        for (int i = 0; i < size; ++i)
            hash = (hash ^ data[i]) * 16777619u;
        Slot &slot = m_slots[(hash ^ (hash >> 15)) % kSlots];
        if (slot.size == size && std::memcmp(slot.data, data, size_t(size)) == 0)
            return slot.text;
        slot.data = data;
        slot.size = size;
        slot.text = decodeText(data, size);
        return slot.text;
    }

private:
    static constexpr size_t kSlots = 2048;
    struct Slot
    {
        const uchar *data = nullptr;
        int size = -1;
        QString text;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(kSlots);
};

bool sameAsciiIgnoringCase(const uchar *data, qsizetype size, const char *ascii)
{
    const auto expected = qsizetype(std::strlen(ascii));
    if (size != expected)
        return false;
    for (qsizetype i = 0; i < size; ++i) {
        uchar a = data[i];
        uchar b = uchar(ascii[i]);
        if (a >= 'A' && a <= 'Z')
            a = uchar(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = uchar(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

qint32 int32At(const uchar *p)
{
    return qint32(quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24));
}

class StreamReader
{
public:
    StreamReader(const QByteArray &stream, ReadResult &result)
        : m_begin(reinterpret_cast<const uchar *>(stream.constData())),
          m_pos(m_begin),
          m_end(m_begin + stream.size()),
          m_result(result)
    {
    }

    bool run();

private:
    struct Text
    {
        const uchar *data = nullptr;
        int size = 0;
    };

    qsizetype left() const { return m_end - m_pos; }

    bool fail(const QString &what)
    {
        if (m_result.error.isEmpty())
            m_result.error = u"Byte %1: %2"_s.arg(m_pos - m_begin).arg(what);
        return false;
    }
    bool failTruncated() { return fail(u"der Datenstrom endet vorzeitig"_s); }

    bool take(qsizetype count, const uchar *&data)
    {
        if (count < 0 || left() < count)
            return failTruncated();
        data = m_pos;
        m_pos += count;
        return true;
    }
    bool skip(qsizetype count)
    {
        const uchar *ignored = nullptr;
        return take(count, ignored);
    }
    bool readByte(uchar &value)
    {
        if (left() < 1)
            return failTruncated();
        value = *m_pos++;
        return true;
    }
    bool peekByte(uchar &value)
    {
        if (left() < 1)
            return failTruncated();
        value = *m_pos;
        return true;
    }
    bool readLength32(qsizetype &length)
    {
        const uchar *data = nullptr;
        if (!take(4, data))
            return false;
        length = qsizetype(quint32(int32At(data)));
        return true;
    }
    bool readShortString(Text &text)
    {
        uchar size = 0;
        if (!readByte(size))
            return false;
        text.size = size;
        return take(size, text.data);
    }

    bool skipValue(uchar type, int depth);
    bool skipProperties(int depth);
    bool skipCollection(int depth);
    bool skipComponents(int depth);
    bool readIntegerValue(uchar type, qint64 &value);
    bool readTextValue(uchar type, QString &text);
    bool readColumns();
    bool readItems();

    const uchar *m_begin;
    const uchar *m_pos;
    const uchar *m_end;
    ReadResult &m_result;
};

bool StreamReader::skipValue(uchar type, int depth)
{
    if (depth > kMaximumDepth)
        return fail(u"zu tief geschachtelt"_s);
    switch (type) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        return true;
    case vaList:
        for (;;) {
            uchar next = 0;
            if (!readByte(next))
                return false;
            if (next == vaNull)
                return true;
            if (!skipValue(next, depth + 1))
                return false;
        }
    case vaInt8:
        return skip(1);
    case vaInt16:
        return skip(2);
    case vaInt32:
    case vaSingle:
        return skip(4);
    case vaExtended:
        return skip(10);
    case vaCurrency:
    case vaDate:
    case vaInt64:
        return skip(8);
    case vaString:
    case vaIdent: {
        Text ignored;
        return readShortString(ignored);
    }
    case vaBinary:
    case vaLString:
    case vaUtf8String: {
        qsizetype length = 0;
        return readLength32(length) && skip(length);
    }
    case vaWString: {
        qsizetype units = 0;
        if (!readLength32(units))
            return false;
        if (units > left() / 2)
            return failTruncated();
        return skip(units * 2);
    }
    case vaSet:
        for (;;) {
            Text element;
            if (!readShortString(element))
                return false;
            if (element.size == 0)
                return true;
        }
    case vaCollection:
        return skipCollection(depth + 1);
    default:
        return fail(u"unbekannter Werttyp %1"_s.arg(type));
    }
}

bool StreamReader::skipProperties(int depth)
{
    for (;;) {
        Text name;
        if (!readShortString(name))
            return false;
        if (name.size == 0)
            return true;
        uchar type = 0;
        if (!readByte(type) || !skipValue(type, depth))
            return false;
    }
}

bool StreamReader::skipCollection(int depth)
{
    if (depth > kMaximumDepth)
        return fail(u"zu tief geschachtelt"_s);
    for (;;) {
        uchar next = 0;
        if (!readByte(next))
            return false;
        if (next == vaNull)
            return true;
        // An item may start with its order number.
        if (next == vaInt8 || next == vaInt16 || next == vaInt32) {
            if (!skipValue(next, depth) || !readByte(next))
                return false;
        }
        if (next != vaList)
            return fail(u"Sammlungseintrag ohne Listenbeginn"_s);
        if (!skipProperties(depth + 1))
            return false;
    }
}

// Child components: an optional prefix byte (0xF0 plus flags, with a position after it when
// flag 2 is set), class name, component name, properties, their own children.
bool StreamReader::skipComponents(int depth)
{
    for (;;) {
        uchar next = 0;
        if (!peekByte(next))
            return false;
        if (next == vaNull) {
            ++m_pos;
            return true;
        }
        if (depth >= kMaximumDepth)
            return fail(u"zu tief geschachtelt"_s);
        if ((next & 0xF0) == 0xF0) {
            ++m_pos;
            if (next & 0x02) {
                uchar type = 0;
                if (!readByte(type))
                    return false;
                if (type != vaInt8 && type != vaInt16 && type != vaInt32)
                    return fail(u"Position eines Unterelements ist keine Zahl"_s);
                if (!skipValue(type, depth))
                    return false;
            }
        }
        Text className;
        Text componentName;
        if (!readShortString(className) || !readShortString(componentName) || !skipProperties(depth + 1)
            || !skipComponents(depth + 1))
            return false;
    }
}

bool StreamReader::readIntegerValue(uchar type, qint64 &value)
{
    const uchar *p = nullptr;
    switch (type) {
    case vaInt8:
        if (!take(1, p))
            return false;
        value = qint8(p[0]);
        return true;
    case vaInt16:
        if (!take(2, p))
            return false;
        value = qint16(quint16(p[0] | (p[1] << 8)));
        return true;
    case vaInt32:
        if (!take(4, p))
            return false;
        value = int32At(p);
        return true;
    case vaInt64:
        if (!take(8, p))
            return false;
        value = qint64(quint64(quint32(int32At(p))) | (quint64(quint32(int32At(p + 4))) << 32));
        return true;
    default:
        return fail(u"Zahl erwartet, Werttyp %1"_s.arg(type));
    }
}

bool StreamReader::readTextValue(uchar type, QString &text)
{
    const uchar *data = nullptr;
    qsizetype length = 0;
    switch (type) {
    case vaString: {
        Text shortText;
        if (!readShortString(shortText))
            return false;
        text = decodeText(shortText.data, shortText.size);
        return true;
    }
    case vaLString:
    case vaUtf8String:
        if (!readLength32(length) || !take(length, data))
            return false;
        text = decodeText(data, length);
        return true;
    case vaWString: {
        if (!readLength32(length))
            return false;
        if (length > left() / 2)
            return failTruncated();
        if (!take(length * 2, data))
            return false;
        text.resize(length);
        QChar *out = text.data();
        for (qsizetype i = 0; i < length; ++i)
            out[i] = QChar(char16_t(data[2 * i] | (data[2 * i + 1] << 8)));
        return true;
    }
    default:
        return fail(u"Text erwartet, Werttyp %1"_s.arg(type));
    }
}

bool StreamReader::readColumns()
{
    uchar type = 0;
    if (!readByte(type))
        return false;
    if (type != vaCollection)
        return fail(u"Columns ist keine Sammlung"_s);
    const QString statusCaption = QStringLiteral("Status");
    const QString sizeCaption = QStringLiteral(" Größe ");
    for (int index = 0;; ++index) {
        uchar next = 0;
        if (!readByte(next))
            return false;
        if (next == vaNull)
            return true;
        if (next == vaInt8 || next == vaInt16 || next == vaInt32) {
            if (!skipValue(next, 1) || !readByte(next))
                return false;
        }
        if (next != vaList)
            return fail(u"Spalte ohne Listenbeginn"_s);
        QString caption;
        qint64 width = 0;
        bool hasWidth = false;
        for (;;) {
            Text name;
            if (!readShortString(name))
                return false;
            if (name.size == 0)
                break;
            uchar valueType = 0;
            if (!readByte(valueType))
                return false;
            if (sameAsciiIgnoringCase(name.data, name.size, "Caption")) {
                if (!readTextValue(valueType, caption))
                    return false;
            } else if (sameAsciiIgnoringCase(name.data, name.size, "Width")) {
                if (!readIntegerValue(valueType, width))
                    return false;
                hasWidth = true;
            } else if (!skipValue(valueType, 2)) {
                return false;
            }
        }
        if (index == 1)
            m_result.column1Caption = caption;
        // Negative widths are the automatic sizes of the Windows list view; they keep the default.
        const bool usableWidth = hasWidth && width >= 0 && width <= 0x7FFFFFFF;
        if (usableWidth && caption == statusCaption) {
            m_result.widths.status = int(width);
            m_result.widthsFound = true;
        } else if (usableWidth && caption == sizeCaption) {
            m_result.widths.size = int(width);
            m_result.widthsFound = true;
        }
    }
}

// Items.Data: size (counting itself), count, then per entry image index, state image index,
// overlay index, sub-text count, data word, name and sub-texts as short strings; after all
// entries a 16-bit image index per sub-text.
bool StreamReader::readItems()
{
    uchar type = 0;
    if (!readByte(type))
        return false;
    if (type != vaBinary)
        return fail(u"Items.Data ist kein Binärwert"_s);
    qsizetype declared = 0;
    if (!readLength32(declared))
        return false;
    const bool cutOff = declared > left();
    const qsizetype available = cutOff ? left() : declared;
    const uchar *block = m_pos;
    if (declared < kItemsHeaderSize)
        return fail(u"Items.Data ist kürzer als sein Kopf"_s);
    if (available < kItemsHeaderSize)
        return failTruncated();
    const qsizetype size = quint32(int32At(block));
    const qint32 count = int32At(block + 4);
    if (size != declared)
        return fail(u"Größe in Items.Data (%1) passt nicht zur Länge des Werts (%2)"_s.arg(size).arg(declared));
    if (count < 0 || count > (declared - kItemsHeaderSize) / kEntryHeaderSize)
        return fail(u"Anzahl in Items.Data (%1) passt nicht in den Block"_s.arg(count));

    std::vector<FileEntry> &entries = m_result.entries;
    entries.clear();
    entries.reserve(size_t(std::min<qsizetype>(count, (available - kItemsHeaderSize) / kEntryHeaderSize)));
    std::array<RepeatingTextDecoder, kSubTextCount> decoders;
    // Offsets into the block; what lies past the declared length is damage, what lies past the
    // available bytes a stream that was cut off.
    qsizetype at = kItemsHeaderSize;
    const auto stop = [&](const QString &what) {
        m_pos = block + at;
        return fail(what);
    };
    const auto fits = [&](qsizetype bytes, int entry) {
        if (declared - at < bytes)
            return stop(u"Eintrag %1 reicht über das Ende von Items.Data hinaus"_s.arg(entry));
        if (available - at < bytes) {
            m_pos = block + at;
            return failTruncated();
        }
        return true;
    };
    qint64 subTextTotal = 0;
    for (qint32 n = 0; n < count; ++n) {
        if (!fits(kEntryHeaderSize, n))
            return false;
        const qint32 imageIndex = int32At(block + at);
        const qint32 subTexts = int32At(block + at + 12);
        at += kEntryHeaderSize - 1;
        // Each sub-text takes at least its length byte.
        if (subTexts < 0 || subTexts > declared - at - 1)
            return stop(u"Eintrag %1 gibt %2 Untertexte an"_s.arg(n).arg(subTexts));
        FileEntry entry;
        entry.state = entryStateFromNumber(imageIndex);
        const std::array<QString *, kSubTextCount> fields = {
            &entry.statusText, &entry.markerText, &entry.sizeText,
            &entry.modifiedText, &entry.sentText, &entry.transferText};
        const qsizetype nameSize = block[at];
        if (!fits(1 + nameSize, n))
            return false;
        entry.entryName = decodeText(block + at + 1, nameSize);
        at += 1 + nameSize;
        const uchar *previous = nullptr;
        qsizetype previousSize = -1;
        for (qint32 k = 0; k < subTexts; ++k) {
            if (!fits(1, n))
                return false;
            const qsizetype textSize = block[at];
            if (!fits(1 + textSize, n))
                return false;
            const uchar *text = block + at + 1;
            // Sub-texts past the sixth belong to no column and are passed over. A text equal to
            // the one before it (the sent date of an unchanged file) shares its string.
            if (k < kSubTextCount && textSize > 0) {
                if (textSize == previousSize && std::memcmp(text, previous, size_t(textSize)) == 0)
                    *fields[size_t(k)] = *fields[size_t(k) - 1];
                else
                    *fields[size_t(k)] = decoders[size_t(k)].decode(text, int(textSize));
            }
            previous = text;
            previousSize = textSize;
            at += 1 + textSize;
        }
        subTextTotal += subTexts;
        entries.push_back(std::move(entry));
    }
    if (cutOff) {
        m_pos = block + available;
        return failTruncated();
    }
    // The image indexes of the sub-texts: all of them, or (from older writers) none.
    const qsizetype rest = declared - at;
    if (rest != 0 && rest != 2 * subTextTotal)
        return stop(u"%1 Byte nach den Einträgen, erwartet %2"_s.arg(rest).arg(2 * subTextTotal));
    m_pos = block + declared;
    return true;
}

bool StreamReader::run()
{
    const uchar *signature = nullptr;
    if (!take(4, signature))
        return false;
    if (std::memcmp(signature, kSignature, 4) != 0) {
        m_pos = m_begin;
        return fail(u"keine Kennung TPF0"_s);
    }
    Text className;
    Text componentName;
    if (!readShortString(className) || !readShortString(componentName))
        return false;
    if (!sameAsciiIgnoringCase(className.data, className.size, kClassName))
        return fail(u"Klasse ist nicht %1"_s.arg(QLatin1StringView(kClassName)));
    for (;;) {
        Text name;
        if (!readShortString(name))
            return false;
        if (name.size == 0)
            break;
        bool ok;
        if (sameAsciiIgnoringCase(name.data, name.size, "Columns")) {
            ok = readColumns();
        } else if (sameAsciiIgnoringCase(name.data, name.size, "Items.Data")) {
            ok = readItems();
        } else {
            uchar type = 0;
            ok = readByte(type) && skipValue(type, 0);
        }
        if (!ok)
            return false;
    }
    return skipComponents(0);
}

} // namespace

QByteArray write(const std::vector<FileEntry> &entries, const ColumnWidths &widths)
{
    static const QByteArray itemsName = QByteArrayLiteral("\x0A" "Items.Data");

    const QByteArray head = headerAndColumns(widths);
    qint64 blockSize = kItemsHeaderSize;
    for (const FileEntry &entry : entries) {
        blockSize += kEntryHeaderSize + shortTextSize(entry.entryName);
        for (int k = 0; k < kSubTextCount; ++k)
            blockSize += kSubTextOverhead + shortTextSize(subText(entry, k));
    }
    // The block's size field is 32 bits wide (over a million entries even at the longest texts).
    if (blockSize > 0x7FFFFFFF)
        return {};

    const qsizetype total = head.size() + itemsName.size() + 1 + 4 + qsizetype(blockSize) + 2;
    QByteArray out(total, Qt::Uninitialized);
    char *p = out.data();
    std::memcpy(p, head.constData(), size_t(head.size()));
    p += head.size();
    std::memcpy(p, itemsName.constData(), size_t(itemsName.size()));
    p += itemsName.size();
    *p++ = char(vaBinary);
    p = putInt32(p, qint32(blockSize));
    p = putInt32(p, qint32(blockSize));
    p = putInt32(p, qint32(entries.size()));
    for (const FileEntry &entry : entries) {
        p = putInt32(p, qint32(entry.state));
        p = putInt32(p, -1); // state image
        p = putInt32(p, -1); // overlay
        p = putInt32(p, kSubTextCount);
        p = putInt32(p, 0); // data word
        p = putShortText(p, entry.entryName);
        for (int k = 0; k < kSubTextCount; ++k)
            p = putShortText(p, subText(entry, k));
    }
    const qsizetype imageIndexBytes = qsizetype(entries.size()) * kSubTextCount * 2;
    std::memset(p, 0xFF, size_t(imageIndexBytes)); // every sub-text image index is -1
    p += imageIndexBytes;
    *p++ = char(vaNull); // end of the properties
    *p++ = char(vaNull); // end of the child list
    Q_ASSERT(p == out.constData() + out.size());
    return out;
}

ReadResult read(const QByteArray &stream)
{
    ReadResult result;
    StreamReader reader(stream, result);
    result.ok = reader.run();
    if (result.ok)
        result.error.clear();
    return result;
}

} // namespace loftwing::liststream
