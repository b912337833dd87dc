#include "core/filelist/liststream.h"

#include "core/base/legacytext.h"

#include <QVarLengthArray>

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
// takes over its slot from the one before. A slot keeps a copy of its text's bytes, because the
// window the stream is read through is refilled over them; the copy stays inside the slot for
// texts as short as sizes and dates.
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
        if (slot.bytes.size() == size && std::memcmp(slot.bytes.constData(), data, size_t(size)) == 0)
            return slot.text;
        slot.bytes.resize(size);
        std::memcpy(slot.bytes.data(), data, size_t(size));
        slot.text = decodeText(data, size);
        return slot.text;
    }

private:
    static constexpr size_t kSlots = 2048;
    struct Slot
    {
        QVarLengthArray<uchar, 32> bytes;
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

// The bytes of the stream the reader works on: a window that starts at the reading position and
// is refilled from a source. Over a whole array the window is the array, and nothing is ever
// refilled or copied.
class StreamWindow
{
public:
    explicit StreamWindow(const QByteArray &stream)
        : m_begin(reinterpret_cast<const uchar *>(stream.constData())),
          m_pos(m_begin),
          m_end(m_begin + stream.size()),
          m_size(stream.size())
    {
    }
    explicit StreamWindow(StreamSource &source) : m_source(&source), m_size(std::max<qint64>(source.size(), 0)) {}

    // The bytes from the reading position that are in the window.
    const uchar *data() const { return m_pos; }
    qsizetype buffered() const { return m_end - m_pos; }
    // The reading position in the stream, and how many bytes of the stream follow it.
    qint64 offset() const { return m_base + (m_pos - m_begin); }
    qint64 left() const { return m_size - offset(); }

    // Moves the reading position on by count bytes, which must be in the window.
    void advance(qsizetype count) { m_pos += count; }
    // Makes count bytes from the reading position available in one piece. A refill moves them in
    // memory: pointers taken into the window before are then no longer valid. False when the
    // stream holds fewer bytes or the source stops early.
    bool ensure(qsizetype count) { return buffered() >= count || refill(count); }
    // Moves the reading position on by count bytes without keeping them. False when the stream
    // holds fewer bytes or the source stops early.
    bool skip(qint64 count)
    {
        while (count > buffered()) {
            count -= buffered();
            m_pos = m_end;
            if (!refill(1))
                return false;
        }
        m_pos += count;
        return true;
    }

private:
    static constexpr qsizetype kBufferSize = 256 * 1024;

    bool refill(qsizetype count)
    {
        if (!m_source || count > left())
            return false;
        // What is left of the window moves to the buffer's start; the source fills up behind it.
        const qsizetype kept = buffered();
        m_base = offset();
        const qsizetype capacity = std::max(count, kBufferSize);
        if (qsizetype(m_buffer.size()) < capacity) {
            std::vector<uchar> larger(size_t(capacity), 0);
            if (kept > 0)
                std::memcpy(larger.data(), m_pos, size_t(kept));
            m_buffer.swap(larger);
        } else if (kept > 0) {
            std::memmove(m_buffer.data(), m_pos, size_t(kept));
        }
        m_begin = m_buffer.data();
        m_pos = m_begin;
        m_end = m_begin + kept;
        while (buffered() < count) {
            // Never more than the stream holds, so the source is not read past its end.
            const qint64 room = std::min<qint64>(qsizetype(m_buffer.size()) - buffered(), left() - buffered());
            const qint64 got = m_source->readInto(reinterpret_cast<char *>(m_buffer.data()) + buffered(), room);
            if (got <= 0)
                return false;
            m_end += std::min(got, room);
        }
        return true;
    }

    StreamSource *m_source = nullptr;
    std::vector<uchar> m_buffer;
    const uchar *m_begin = nullptr; // the byte at offset m_base of the stream
    const uchar *m_pos = nullptr;
    const uchar *m_end = nullptr;
    qint64 m_base = 0;
    qint64 m_size = 0;
};

class StreamReader
{
public:
    StreamReader(StreamWindow &window, ReadResult &result) : m_window(window), m_result(result) {}

    bool run();

private:
    // A short string's bytes in the window: valid until the reader asks the window for more.
    struct Text
    {
        const uchar *data = nullptr;
        int size = 0;
    };

    qint64 left() const { return m_window.left(); }

    bool fail(const QString &what)
    {
        if (m_result.error.isEmpty())
            m_result.error = u"Byte %1: %2"_s.arg(m_window.offset()).arg(what);
        return false;
    }
    Q_DECL_COLD_FUNCTION bool failTruncated() { return fail(u"der Datenstrom endet vorzeitig"_s); }
    Q_DECL_COLD_FUNCTION bool failPastBlock(int entry)
    {
        return fail(u"Eintrag %1 reicht über das Ende von Items.Data hinaus"_s.arg(entry));
    }

    // Makes the next count bytes available in one piece, if the stream holds them.
    bool have(qint64 count)
    {
        if (count < 0 || left() < count || !m_window.ensure(qsizetype(count)))
            return failTruncated();
        return true;
    }
    bool take(qint64 count, const uchar *&data)
    {
        if (!have(count))
            return false;
        data = m_window.data();
        m_window.advance(qsizetype(count));
        return true;
    }
    bool skip(qint64 count)
    {
        if (count < 0 || left() < count || !m_window.skip(count))
            return failTruncated();
        return true;
    }
    bool readByte(uchar &value)
    {
        if (!have(1))
            return false;
        value = *m_window.data();
        m_window.advance(1);
        return true;
    }
    bool peekByte(uchar &value)
    {
        if (!have(1))
            return false;
        value = *m_window.data();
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

    StreamWindow &m_window;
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
            m_window.advance(1);
            return true;
        }
        if (depth >= kMaximumDepth)
            return fail(u"zu tief geschachtelt"_s);
        if ((next & 0xF0) == 0xF0) {
            m_window.advance(1);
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
            // The name's bytes are gone once the value type is read.
            const bool isCaption = sameAsciiIgnoringCase(name.data, name.size, "Caption");
            const bool isWidth = !isCaption && sameAsciiIgnoringCase(name.data, name.size, "Width");
            uchar valueType = 0;
            if (!readByte(valueType))
                return false;
            if (isCaption) {
                if (!readTextValue(valueType, caption))
                    return false;
            } else if (isWidth) {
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
    const qsizetype available = cutOff ? qsizetype(left()) : declared;
    if (declared < kItemsHeaderSize)
        return fail(u"Items.Data ist kürzer als sein Kopf"_s);
    if (available < kItemsHeaderSize || !m_window.ensure(kItemsHeaderSize))
        return failTruncated();
    const qsizetype size = quint32(int32At(m_window.data()));
    const qint32 count = int32At(m_window.data() + 4);
    if (size != declared)
        return fail(u"Größe in Items.Data (%1) passt nicht zur Länge des Werts (%2)"_s.arg(size).arg(declared));
    if (count < 0 || count > (declared - kItemsHeaderSize) / kEntryHeaderSize)
        return fail(u"Anzahl in Items.Data (%1) passt nicht in den Block"_s.arg(count));
    m_window.advance(kItemsHeaderSize);

    std::vector<FileEntry> &entries = m_result.entries;
    entries.clear();
    entries.reserve(size_t(std::min<qsizetype>(count, (available - kItemsHeaderSize) / kEntryHeaderSize)));
    std::array<RepeatingTextDecoder, kSubTextCount> decoders;
    // The window stands at offset `at` of the block. What lies past the declared length is
    // damage, what lies past the available bytes a stream that was cut off. `fits` checks the
    // bytes that start `from` bytes after the window's position and makes them available in the
    // window together with those before them; on failure the window moves to where they start.
    qsizetype at = kItemsHeaderSize;
    const auto fits = [&](qsizetype from, qsizetype bytes, int entry) {
        // The available bytes are never more than the declared ones.
        if (available - (at + from) >= bytes && m_window.ensure(from + bytes)) [[likely]]
            return true;
        m_window.advance(from);
        return declared - (at + from) < bytes ? failPastBlock(entry) : failTruncated();
    };
    qint64 subTextTotal = 0;
    for (qint32 n = 0; n < count; ++n) {
        // The header, name and first six sub-texts are made available in one piece before any of
        // them is decoded; until then their places are offsets from the entry's start.
        if (!fits(0, kEntryHeaderSize, n))
            return false;
        const qint32 imageIndex = int32At(m_window.data());
        const qint32 subTexts = int32At(m_window.data() + 12);
        qsizetype used = kEntryHeaderSize - 1;
        // Each sub-text takes at least its length byte.
        if (subTexts < 0 || subTexts > declared - at - used - 1) {
            m_window.advance(used);
            return fail(u"Eintrag %1 gibt %2 Untertexte an"_s.arg(n).arg(subTexts));
        }
        const qsizetype nameSize = m_window.data()[used];
        if (!fits(used, 1 + nameSize, n))
            return false;
        const qsizetype nameAt = used + 1;
        used += 1 + nameSize;
        const int columnTexts = std::min<qint32>(subTexts, kSubTextCount);
        std::array<qsizetype, kSubTextCount> textAt{};
        std::array<qsizetype, kSubTextCount> textSize{};
        for (int k = 0; k < columnTexts; ++k) {
            if (!fits(used, 1, n))
                return false;
            textSize[size_t(k)] = m_window.data()[used];
            if (!fits(used, 1 + textSize[size_t(k)], n))
                return false;
            textAt[size_t(k)] = used + 1;
            used += 1 + textSize[size_t(k)];
        }

        const uchar *bytes = m_window.data();
        FileEntry entry;
        entry.state = entryStateFromNumber(imageIndex);
        entry.entryName = decodeText(bytes + nameAt, nameSize);
        const std::array<QString *, kSubTextCount> fields = {
            &entry.statusText, &entry.markerText, &entry.sizeText,
            &entry.modifiedText, &entry.sentText, &entry.transferText};
        for (size_t k = 0; k < size_t(columnTexts); ++k) {
            const qsizetype textLength = textSize[k];
            if (textLength == 0)
                continue;
            const uchar *text = bytes + textAt[k];
            // A text equal to the one before it (the sent date of an unchanged file) shares its
            // string.
            if (k > 0 && textLength == textSize[k - 1] && std::memcmp(text, bytes + textAt[k - 1], size_t(textLength)) == 0)
                *fields[k] = *fields[k - 1];
            else
                *fields[k] = decoders[k].decode(text, int(textLength));
        }
        m_window.advance(used);
        at += used;
        // Sub-texts past the sixth belong to no column and are passed over.
        for (qint32 k = columnTexts; k < subTexts; ++k) {
            if (!fits(0, 1, n))
                return false;
            const qsizetype textLength = *m_window.data();
            if (!fits(0, 1 + textLength, n))
                return false;
            m_window.advance(1 + textLength);
            at += 1 + textLength;
        }
        subTextTotal += subTexts;
        entries.push_back(std::move(entry));
    }
    if (cutOff) {
        m_window.skip(available - at);
        return failTruncated();
    }
    // The image indexes of the sub-texts: all of them, or (from older writers) none.
    const qsizetype rest = declared - at;
    if (rest != 0 && rest != 2 * subTextTotal)
        return fail(u"%1 Byte nach den Einträgen, erwartet %2"_s.arg(rest).arg(2 * subTextTotal));
    return skip(rest);
}

bool StreamReader::run()
{
    if (!have(4))
        return false;
    if (std::memcmp(m_window.data(), kSignature, 4) != 0)
        return fail(u"keine Kennung TPF0"_s);
    m_window.advance(4);
    Text className;
    if (!readShortString(className))
        return false;
    // The class name's bytes are gone once the component name is read.
    const bool isListView = sameAsciiIgnoringCase(className.data, className.size, kClassName);
    Text componentName;
    if (!readShortString(componentName))
        return false;
    if (!isListView)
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

namespace {

ReadResult readThrough(StreamWindow &window)
{
    ReadResult result;
    StreamReader reader(window, result);
    result.ok = reader.run();
    if (result.ok)
        result.error.clear();
    return result;
}

} // namespace

ReadResult read(const QByteArray &stream)
{
    StreamWindow window(stream);
    return readThrough(window);
}

ReadResult read(StreamSource &source)
{
    StreamWindow window(source);
    return readThrough(window);
}

} // namespace loftwing::liststream

