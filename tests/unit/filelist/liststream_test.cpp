/*
 * Tests the reader and the writer of list streams. The checks cover the exact bytes written,
 * widths stored in their smallest integer type, and round trips of umlauts and of texts cut to 255
 * bytes. They also cover value types the reader only steps over, Windows-1252 texts, and refusal
 * of damaged streams. StreamBuilder writes streams byte by byte, so a case can hold any value type
 * or a wrong one, and hostileStreams patches a valid stream at computed offsets. PieceSource feeds
 * the reader through liststream::StreamSource in small pieces, and the piece tests demand the same
 * result as reading the whole array at once.
 */
#include "core/filelist/fileentry.h"
#include "core/filelist/liststream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>

using namespace loftwing;
using namespace Qt::StringLiterals;

namespace {

// Bytes from hex pairs; spaces and line breaks between them are ignored.
QByteArray hex(std::initializer_list<const char *> pieces)
{
    // Collects only hex digits, so pieces may be spaced, aligned and split across lines freely.
    QByteArray digits;
    for (const char *piece : pieces)
        for (const char *c = piece; *c; ++c)
            if (std::isxdigit(static_cast<unsigned char>(*c)))
                digits.append(*c);
    return QByteArray::fromHex(digits);
}

FileEntry makeEntry(EntryState state, const QString &name, const QString &status, const QString &marker,
                    const QString &size, const QString &modified, const QString &sent, const QString &transfer)
{
    FileEntry entry;
    entry.state = state;
    entry.entryName = name;
    entry.statusText = status;
    entry.markerText = marker;
    entry.sizeText = size;
    entry.modifiedText = modified;
    entry.sentText = sent;
    entry.transferText = transfer;
    return entry;
}

// Writes streams by hand, with any value type, in any encoding, right or wrong.
class StreamBuilder
{
public:
    // Every builder method appends and returns the builder, so a stream is written as one chain of
    // calls.
    StreamBuilder &raw(const QByteArray &bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    StreamBuilder &byte(int value)
    {
        // Only the low 8 bits are kept, so byte(-1) writes FF.
        m_bytes.append(char(value));
        return *this;
    }
    // Low byte first; a negative value keeps its two's-complement bytes, so -1 gives FF FF.
    StreamBuilder &int16(int value) { return byte(value & 0xFF).byte((value >> 8) & 0xFF); }
    StreamBuilder &int32(std::int64_t value)
    {
        // Truncates to 32 bits, so 0xFFFFFFFF and -1 both give four FF bytes, written low byte
        // first.
        const auto bits = std::uint32_t(value);
        for (int shift = 0; shift < 32; shift += 8)
            byte(int((bits >> shift) & 0xFF));
        return *this;
    }
    // A length byte, then the bytes; only the low 8 bits of the length are kept.
    StreamBuilder &shortString(const QByteArray &text) { return byte(int(text.size())).raw(text); }
    StreamBuilder &header(const QByteArray &className = "TListView")
    {
        // Signature, class name and component name; the class can be changed to test the refusal
        // of other classes.
        return raw("TPF0").shortString(className).shortString("dateien");
    }
    StreamBuilder &property(const QByteArray &name) { return shortString(name); }
    // Each value starts with its type byte: 6 has a one-byte length, while 12 and 20 have a 32-bit
    // length, with 20 holding UTF-8.
    StreamBuilder &stringValue(const QByteArray &text) { return byte(6).shortString(text); }
    StreamBuilder &lstringValue(const QByteArray &text) { return byte(12).int32(text.size()).raw(text); }
    StreamBuilder &utf8Value(const QByteArray &text) { return byte(20).int32(text.size()).raw(text); }
    StreamBuilder &wideValue(const QString &text)
    {
        // Type 18 counts UTF-16 units, not bytes, and writes each unit in 16 bits.
        byte(18).int32(text.size());
        for (QChar c : text)
            int16(c.unicode());
        return *this;
    }
    // A zero byte closes a property list, a collection item, a collection, a list or a child list.
    StreamBuilder &end() { return byte(0); }
    QByteArray bytes() const { return m_bytes; }

    // An Items.Data value. Entries give their image index, name and sub-texts as raw bytes.
    struct Item
    {
        // Written as a 32-bit field; the reader turns it into the entry state, e.g. 3 into
        // Changed.
        std::int64_t image;
        QByteArray name;
        std::vector<QByteArray> subTexts;
    };
    // Builds the block first to learn its size. It writes a size placeholder and the count, then
    // for each entry 20 bytes of fields and its short strings. Unless withImageIndexes is false,
    // it then adds one 16-bit -1 for each sub-text of all entries, as the writer does.
    StreamBuilder &itemsData(const std::vector<Item> &items, bool withImageIndexes = true)
    {
        StreamBuilder block;
        block.int32(0).int32(std::int64_t(items.size()));
        int subTextCount = 0;
        for (const Item &item : items) {
            // Image index, two -1 fields, the sub-text count and a zero: 20 bytes before the name.
            block.int32(item.image).int32(-1).int32(-1).int32(std::int64_t(item.subTexts.size())).int32(0);
            block.shortString(item.name);
            for (const QByteArray &text : item.subTexts)
                block.shortString(text);
            subTextCount += int(item.subTexts.size());
        }
        if (withImageIndexes)
            for (int i = 0; i < subTextCount; ++i)
                block.int16(-1);
        QByteArray data = block.bytes();
        StreamBuilder size;
        size.int32(data.size());
        // The size field counts the whole block including its own four bytes, e.g. 8 for an empty
        // list.
        data.replace(0, 4, size.bytes());
        // A binary value, type 10, whose 32-bit length equals the block size; the reader refuses
        // the two when they disagree.
        return property("Items.Data").byte(10).int32(data.size()).raw(data);
    }

private:
    QByteArray m_bytes;
};

std::vector<QByteArray> sixTexts(QByteArray status = {}, QByteArray size = {}, QByteArray modified = {})
{
    // Sub-texts in the order status, marker, size, modified, sent, transfer, matching makeEntry's
    // parameters; only status, size and modified can be set here.
    return {status, {}, size, modified, {}, {}};
}

// A stream as the Windows program could have made it: more view properties of every value type
// around the two that carry the list, column properties beyond caption and width, collection
// items with and without order numbers, captions in four string types, a child component.
QByteArray streamWithEverything()
{
    StreamBuilder s;
    s.header();
    // Before the columns: every value type once.
    s.property("Left").byte(2).byte(8);
    s.property("Top").byte(3).int16(-300);
    s.property("Height").byte(4).int32(70000);
    s.property("Scale").byte(5).raw(QByteArray(10, '\x3F'));
    s.property("Hint").stringValue("Dateien");
    s.property("Align").byte(7).shortString("alClient");
    s.property("Ctl3D").byte(8);
    s.property("TabStop").byte(9);
    s.property("Icon.Data").byte(10).int32(5).raw("\x01\x02\x03\x04\x05");
    // A set: names until an empty one.
    s.property("Anchors").byte(11).shortString("akLeft").shortString("akTop").shortString({});
    s.property("HelpKeyword").lstringValue(QByteArray(300, 'k'));
    s.property("PopupMenu").byte(13);
    // A collection of two items: the first has an 8-bit order number, and the second holds a
    // nested collection with one empty item, so skipping has to descend into it.
    s.property("Groups").byte(14)
        .byte(2).byte(0).byte(1).property("Header").stringValue("eins").end()
        .byte(1).property("Header").wideValue(u"zwei"_s).property("Sub").byte(14).byte(1).end().end().end()
        .end();
    // Types 15, 16, 17 and 19 carry four or eight bytes that the reader only steps over.
    s.property("Ratio").byte(15).int32(0x3F800000);
    s.property("Price").byte(16).int32(1).int32(0);
    s.property("Stamp").byte(17).int32(0).int32(0x40E00000);
    s.property("WideHint").wideValue(u"Größe"_s);
    s.property("Big").byte(19).int32(1).int32(1);
    s.property("Utf8Hint").utf8Value("Geändert");
    // A list holding a string, a nested list of an 8-bit integer and a type-9 value, then a
    // type-13 value; each list is closed by its own zero.
    s.property("Strings.Strings").byte(1).stringValue("a").byte(1).byte(2).byte(5).byte(9).end().byte(13).end();
    s.property("Nothing").byte(0);

    // Columns found among the properties before and after it: the reader has to pick the widths
    // out by caption.
    s.property("Columns").byte(14);
    // No order number: the list byte comes straight after the collection type, and the caption is
    // the 32-bit-length string type.
    s.byte(1).property("Caption").lstringValue("Lokale Dateien").property("Width").byte(3).int16(250).end();
    // An 8-bit order number before the list byte; the Status width is given as a 32-bit integer,
    // 211, with other properties around it.
    s.byte(2).byte(1).byte(1)
        .property("Alignment").byte(7).shortString("taCenter")
        .property("Caption").wideValue(u"Status"_s)
        .property("MaxWidth").byte(3).int16(260)
        .property("MinWidth").byte(2).byte(90)
        .property("Width").byte(4).int32(211)
        .end();
    // A 16-bit order number.
    s.byte(3).int16(2).byte(1).property("Caption").stringValue(".").property("Width").byte(2).byte(0).end();
    // A 32-bit order number; the Windows-1252 caption marks the size column, whose width 77 sits
    // after properties of types 9, 2 and 4.
    s.byte(4).int32(3).byte(1)
        .property("AutoSize").byte(9)
        .property("Caption").stringValue(" Gr\xF6\xDF" "e ")
        .property("ImageIndex").byte(2).byte(-1)
        .property("Tag").byte(4).int32(7)
        .property("Width").byte(2).byte(77)
        .end();
    s.byte(1).property("Caption").utf8Value("Geändert am").property("Width").byte(3).int16(130).end();
    s.byte(1).property("Caption").stringValue("-").property("Width").byte(2).byte(0).end();
    // A column without a width property.
    s.byte(1).property("Caption").stringValue("Transfer").end();
    s.end();

    s.property("ViewStyle").byte(7).shortString("vsReport");
    // Image indexes 7 and -1 read back as UpToDate, as entriesOfStreamWithEverything expects.
    s.itemsData({
        {3, "..\\index.htm", sixTexts("Pr\xC3\xBC" "fungsergebnis positiv, wird gesendet", "1.234", "01.02.2003-04:05:06")},
        {7, "..\\unbekannt.htm", sixTexts()},  // no such state
        {-1, "..\\negativ.htm", sixTexts()}, // no such state either
        {1, "..\\alt.htm", {"Ignorieren", "", "12"}}, // fewer sub-texts, as older lists have
        {2, "..\\mehr.htm", {"Wurde lokal gel\xC3\xB6scht", "", "5", "d", "e", "f", "g", "h"}}, // more
    });
    // A property after Items.Data, so reading must carry on past the list.
    s.property("OnClick").byte(7).shortString("dateienClick");
    s.end();
    // One child component, with the prefix of a positioned child, with a property.
    s.byte(0xF2).byte(2).byte(1).shortString("TLabel").shortString("hinweis")
        .property("Caption").stringValue("x").end()
        .end();
    // Closes the top component's child list.
    s.end();
    return s.bytes();
}

// Texts in Windows-1252 as the Windows program wrote them, beside UTF-8.
QByteArray windows1252Stream()
{
    // Each text is decoded on its own. The test expects 0x80 to become €, while 0x81 and 0x8D keep
    // their code points, as U+0081 and U+008D.
    return StreamBuilder()
        .header()
        .itemsData({
            {3, "..\\\xE4rger.htm", sixTexts("\x80 5", "\x81\x8D\x9F\xA0\xFF", "\x84\x93")},
            {0, "..\\gr\xC3\xB6\xC3\x9F" "er.htm", sixTexts("Gr\xF6\xDF" "e")},
        })
        .end()
        .end()
        .bytes();
}

// A list of the earlier layout: absolute names, and no "Status" column.
QByteArray earlierLayoutStream()
{
    StreamBuilder s;
    s.header().property("Columns").byte(14);
    // Column 1 carries the size caption without the spaces, so the reader reports it as
    // column1Caption but finds no widths.
    s.byte(1).property("Caption").stringValue("Lokale Dateien").property("Width").byte(3).int16(400).end();
    s.byte(1).property("Caption").stringValue("Gr\xF6\xDF" "e").property("Width").byte(2).byte(60).end();
    s.end();
    s.itemsData({{0, "C:\\web\\index.htm", {}}}).end().end();
    return s.bytes();
}

std::vector<FileEntry> entriesOfStreamWithEverything()
{
    // What streamWithEverything must read as: unknown image indexes become UpToDate, missing
    // sub-texts stay empty, and sub-texts past the sixth are dropped.
    return {
        makeEntry(EntryState::Changed, u"..\\index.htm"_s, u"Prüfungsergebnis positiv, wird gesendet"_s,
                  {}, u"1.234"_s, u"01.02.2003-04:05:06"_s, {}, {}),
        makeEntry(EntryState::UpToDate, u"..\\unbekannt.htm"_s, {}, {}, {}, {}, {}, {}),
        makeEntry(EntryState::UpToDate, u"..\\negativ.htm"_s, {}, {}, {}, {}, {}, {}),
        makeEntry(EntryState::Ignored, u"..\\alt.htm"_s, u"Ignorieren"_s, {}, u"12"_s, {}, {}, {}),
        makeEntry(EntryState::DeletedLocally, u"..\\mehr.htm"_s, u"Wurde lokal gelöscht"_s, {}, u"5"_s,
                  u"d"_s, u"e"_s, u"f"_s),
    };
}

// Streams damaged in every way the reader guards against, with what reading them must give.
struct HostileStream
{
    const char *what;
    QByteArray stream;
    // Whether the read must succeed.
    bool ok;
    // How many entries the read must still give, even when it fails.
    size_t entries;
};

std::vector<HostileStream> hostileStreams()
{
    const auto twoEntries = [](StreamBuilder &s) -> StreamBuilder & {
        return s.itemsData({{0, "..\\a", sixTexts("x")}, {0, "..\\b", sixTexts("y")}});
    };
    std::vector<HostileStream> cases;
    // The offset of the Items.Data value in a stream with a bare header: "TPF0", two names and
    // the property name.
    const qsizetype value = 4 + 10 + 8 + 11;
    // block skips the type byte and the 32-bit length, and firstEntry skips the block's size and
    // count: value is 33, block 38, firstEntry 46.
    const qsizetype block = value + 5;
    const qsizetype firstEntry = block + 8;
    const auto valid = [&] {
        StreamBuilder s;
        s.header();
        twoEntries(s).end().end();
        return s.bytes();
    };
    // Overwrites bytes of a fresh valid stream without changing its length.
    const auto patched = [&](qsizetype at, const QByteArray &bytes) {
        QByteArray stream = valid();
        stream.replace(at, bytes.size(), bytes);
        return stream;
    };
    const auto int32 = [](std::int64_t v) { return StreamBuilder().int32(v).bytes(); };

    cases.push_back({"the valid stream", valid(), true, 2});
    // Bytes after the top component's last end byte are not read.
    cases.push_back({"bytes after the end are ignored", valid() + "junk", true, 2});
    {
        StreamBuilder s;
        s.header().itemsData({{0, "..\\a", sixTexts("x")}, {0, "..\\b", sixTexts("y")}}, false).end().end();
        // The block ends after the last text; its size still matches because itemsData measures
        // the block it built.
        cases.push_back({"no sub-text image indexes, as older writers", s.bytes(), true, 2});
    }
    cases.push_back({"wrong signature", patched(0, "TPF1"), false, 0});
    cases.push_back({"another class", StreamBuilder().header("TTreeView").end().end().bytes(), false, 0});
    // Size fields that disagree with the binary length are refused, whether too large or too
    // small.
    cases.push_back({"size field above the value length", patched(block, int32(200)), false, 0});
    cases.push_back({"size field below the value length", patched(block, int32(20)), false, 0});
    cases.push_back({"count that cannot fit", patched(block + 4, int32(0x7FFFFFFF)), false, 0});
    cases.push_back({"negative count", patched(block + 4, int32(-1)), false, 0});
    // The eight bytes from value + 1 cover both the binary length and the block size, so the two
    // agree and the reader gets through both entries before the stream runs out.
    cases.push_back({"value and size far past the end: the entries that arrived stay",
                     patched(value + 1, int32(0xFFFFFFFF) + int32(0xFFFFFFFF)), false, 2});
    // firstEntry + 12 is the first entry's sub-text count, after the image index and the two -1
    // fields.
    cases.push_back({"negative sub-text count", patched(firstEntry + 12, int32(-1)), false, 0});
    cases.push_back({"huge sub-text count", patched(firstEntry + 12, int32(0x7FFFFFFF)), false, 0});
    // Entry 1 takes 20 + 5 + 2 + 5 bytes; entry 2 claims a seventh text whose length is the
    // first image index (255).
    cases.push_back({"a sub-text more than there are", patched(firstEntry + 32 + 12, int32(7)), false, 1});
    // firstEntry + 20 is the first name's length byte; 240 is more than the rest of the block
    // holds.
    cases.push_back({"name past the block", patched(firstEntry + 20, QByteArray(1, char(0xF0))), false, 0});
    {
        QByteArray stream = valid();
        // The zero goes in before the two final end bytes, that is, at the end of the block.
        stream.insert(stream.size() - 2, char(0));
        // The binary length and the size field both become the new block length, so only the extra
        // byte is wrong.
        stream.replace(value + 1, 4, int32(stream.size() - 2 - block));
        stream.replace(block, 4, int32(stream.size() - 2 - block));
        cases.push_back({"one byte too many after the entries", stream, false, 2});
    }
    {
        QByteArray deep = StreamBuilder().header().property("Deep").bytes();
        // Each 1 opens a list inside the one before, and none is closed.
        deep.append(QByteArray(100000, '\x01'));
        cases.push_back({"lists nested 100,000 deep", deep, false, 0});
    }
    {
        StreamBuilder s;
        s.header().property("Deep").byte(14);
        for (int i = 0; i < 5000; ++i)
            s.byte(1).property("Sub").byte(14);
        cases.push_back({"collections nested 5,000 deep", s.bytes(), false, 0});
    }
    {
        StreamBuilder s;
        s.header().end();
        // Each child's properties end at once, and its child list holds the next child, never
        // closed.
        for (int i = 0; i < 5000; ++i)
            s.shortString("TPanel").shortString("p").end();
        cases.push_back({"child components nested 5,000 deep", s.bytes(), false, 0});
    }
    // 21 is one past the highest type the builder writes.
    cases.push_back({"unknown value type", StreamBuilder().header().property("X").byte(21).end().end().bytes(),
                     false, 0});
    // Lengths far beyond the bytes left in the stream.
    cases.push_back({"wide string longer than the stream",
                     StreamBuilder().header().property("X").byte(18).int32(0x7FFFFFFF).bytes(), false, 0});
    cases.push_back({"binary longer than the stream",
                     StreamBuilder().header().property("X").byte(10).int32(0xFFFFFFFF).bytes(), false, 0});
    cases.push_back({"set without its end", StreamBuilder().header().property("X").byte(11).shortString("a").bytes(),
                     false, 0});
    // The two properties the reader uses must have their own value types.
    cases.push_back({"Items.Data not binary",
                     StreamBuilder().header().property("Items.Data").stringValue("x").end().end().bytes(), false, 0});
    cases.push_back({"Columns not a collection",
                     StreamBuilder().header().property("Columns").byte(2).byte(1).end().end().bytes(), false, 0});
    cases.push_back({"width not a number",
                     StreamBuilder().header().property("Columns").byte(14).byte(1).property("Width")
                         .stringValue("x").end().end().end().end().bytes(), false, 0});
    cases.push_back({"collection item without its list byte",
                     StreamBuilder().header().property("Columns").byte(14).byte(5).end().end().bytes(), false, 0});
    // Not even a signature.
    cases.push_back({"empty stream", QByteArray(), false, 0});

    return cases;
}

// Hands a stream to the reader in pieces of one size, as a container's entry is inflated; with
// deliverable set it stops after that many bytes, as an entry whose reading failed.
class PieceSource : public liststream::StreamSource
{
public:
    // A negative deliverable means the whole stream; size() still reports the full length, so the
    // reader must notice an early stop by itself.
    PieceSource(QByteArray stream, qint64 pieceSize, qint64 deliverable = -1)
        : m_stream(std::move(stream)), m_pieceSize(pieceSize),
          m_deliverable(deliverable < 0 ? m_stream.size() : deliverable)
    {
    }

    qint64 size() const override { return m_stream.size(); }
    qint64 readInto(char *buffer, qint64 capacity) override
    {
        // At most one piece per call and never past deliverable; e.g. with pieces of 7 and
        // deliverable 10, the calls give 7, then 3, then 0.
        const qint64 count = std::min({capacity, m_pieceSize, m_deliverable - m_done});
        if (count <= 0)
            return 0;
        std::memcpy(buffer, m_stream.constData() + m_done, size_t(count));
        m_done += count;
        return count;
    }

private:
    QByteArray m_stream;
    qint64 m_pieceSize;
    qint64 m_deliverable;
    qint64 m_done = 0;
};

liststream::ReadResult readInPieces(const QByteArray &stream, qint64 pieceSize)
{
    PieceSource source(stream, pieceSize);
    return liststream::read(source);
}

} // namespace

TEST(ListStream, WritesTheExpectedBytes)
{
    const std::vector<FileEntry> entries = {
        makeEntry(EntryState::Changed, u"..\\ä"_s, u"ok"_s, {}, u"12"_s, u"m1"_s, {}, u"t"_s),
        makeEntry(EntryState::DeleteOnServer, u"..\\b"_s, u"S"_s, {}, {}, {}, {}, {}),
    };
    const char *caption = "07 43 61 70 74 69 6F 6E"; // "Caption"
    const char *width = "05 57 69 64 74 68";        // "Width"
    const QByteArray expected = hex({
        "54 50 46 30",                        // "TPF0"
        "09 54 4C 69 73 74 56 69 65 77",      // "TListView"
        "07 64 61 74 65 69 65 6E",            // "dateien"
        "07 43 6F 6C 75 6D 6E 73  0E",        // "Columns", collection
        "01", caption, "06 04 4E 61 6D 65",   //   item: Caption "Name" (short string)
        width, "03 C8 00  00",                //     Width 200 (16 bits), end of item
        "01", caption, "06 06 53 74 61 74 75 73", // item: "Status"
        width, "03 2C 01  00",                //     Width 300: the status width passed in
        "01", caption, "06 00",               //   item: empty caption
        width, "02 00  00",                   //     Width 0 (8 bits)
        "01", caption, "14 09 00 00 00",      //   item: UTF-8 string of 9 bytes
        "20 47 72 C3 B6 C3 9F 65 20",         //     " Größe "
        width, "02 5A  00",                   //     Width 90: the size width passed in
        "01", caption, "14 0C 00 00 00",      //   item: UTF-8 string of 12 bytes
        "47 65 C3 A4 6E 64 65 72 74 20 61 6D", //    "Geändert am"
        width, "02 7A  00",                   //     Width 122
        "01", caption, "06 00", width, "02 00  00", // item: empty caption, width 0
        "01", caption, "06 08 54 72 61 6E 73 66 65 72", // item: "Transfer"
        width, "02 7A  00",                   //     Width 122
        "00",                                 // end of the collection
        "0A 49 74 65 6D 73 2E 44 61 74 61",   // "Items.Data"
        "0A 67 00 00 00",                     // binary of 103 bytes = 8 + 51 + 44
        "67 00 00 00",                        //   total size 103
        "02 00 00 00",                        //   two entries
        // Entry 1: 21 + 5 + (2+3) + (0+3) + (2+3) + (2+3) + (0+3) + (1+3) = 51
        "03 00 00 00  FF FF FF FF  FF FF FF FF", // image 3, state image -1, overlay -1
        "06 00 00 00  00 00 00 00",           //   six sub-texts, data 0
        "05 2E 2E 5C C3 A4",                  //   "..\ä"
        "02 6F 6B  00  02 31 32  02 6D 31  00  01 74", // "ok" "" "12" "m1" "" "t"
        // Entry 2: 21 + 4 + (1+3) + 5 * 3 = 44
        "06 00 00 00  FF FF FF FF  FF FF FF FF",
        "06 00 00 00  00 00 00 00",
        "04 2E 2E 5C 62",                     //   "..\b"
        "01 53  00  00  00  00  00",          //   "S" and five empty texts
        "FF FF FF FF FF FF FF FF FF FF FF FF", // sub-text image indexes -1: 6 of entry 1
        "FF FF FF FF FF FF FF FF FF FF FF FF", //                         6 of entry 2
        "00",                                 // end of the properties
        "00",                                 // end of the child list
    });
    // The widths passed are those of the Status and size columns; the other columns get 200, 0,
    // 122, 0 and 122.
    const QByteArray written = liststream::write(entries, {300, 90});
    // Comparing hex text shows where the bytes differ; a second write must give identical bytes.
    EXPECT_EQ(written.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(liststream::write(entries, {300, 90}), written);
}

TEST(ListStream, WidthsTakeTheSmallestIntegerType)
{
    struct Case
    {
        int width;
        const char *bytes;
    };
    const Case cases[] = {
        {0, "02 00"},           {127, "02 7F"},         {128, "03 80 00"},
        {-1, "02 FF"},          {-129, "03 7F FF"},     {32767, "03 FF 7F"},
        {32768, "04 00 80 00 00"}, {-32769, "04 FF 7F FF FF"},
    };
    const QByteArray before = QByteArray("\x06\x06" "Status" "\x05" "Width");
    for (const Case &c : cases) {
        // Only the status width varies, and its bytes follow the Status caption and the Width
        // name. E.g. -129 does not fit in 8 bits, so it takes 16: FF7F, written low byte first as
        // 7F FF.
        const QByteArray written = liststream::write({}, {c.width, 80});
        const qsizetype at = written.indexOf(before);
        ASSERT_GE(at, 0);
        const QByteArray expected = hex({c.bytes});
        EXPECT_EQ(written.mid(at + before.size(), expected.size()).toHex(' '), expected.toHex(' ')) << c.width;
        const liststream::ReadResult read = liststream::read(written);
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        // Negative widths are the automatic sizes of the Windows list view: the default stays.
        EXPECT_EQ(read.widths.status, c.width >= 0 ? c.width : 180) << c.width;
    }
}

TEST(ListStream, EmptyListHasAnEightByteBlock)
{
    // The block holds only its size and a zero count; the last two bytes close the properties and
    // the child list.
    const QByteArray written = liststream::write({}, {});
    EXPECT_TRUE(written.endsWith(hex({"0A 49 74 65 6D 73 2E 44 61 74 61", // "Items.Data"
                                      "0A 08 00 00 00",                   // binary of 8 bytes
                                      "08 00 00 00  00 00 00 00",         // size 8, no entries
                                      "00 00"})));
    const liststream::ReadResult read = liststream::read(written);
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.entries.empty());
    EXPECT_TRUE(read.widthsFound);
    // The widths written for an empty {} read back as 180 and 80.
    EXPECT_EQ(read.widths.status, 180);
    EXPECT_EQ(read.widths.size, 80);
    EXPECT_EQ(read.column1Caption, u"Status"_s);
}

TEST(ListStream, RoundTripKeepsUmlautsAndCutsLongTextsOnCharacterBoundaries)
{
    std::vector<FileEntry> entries;
    // One entry for each state, with its own status text, so every state must survive the image
    // index.
    for (int state = 0; state < kEntryStateCount; ++state) {
        const auto s = static_cast<EntryState>(state);
        entries.push_back(makeEntry(s, u"..\\bücher\\Übersicht %1.html"_s.arg(state), statusTextOf(s), {},
                                    u"1.234.567"_s, u"24.12.2023-18:43:56"_s,
                                    state % 2 ? u"24.12.2023-18:43:56"_s : QString(),
                                    u"31.12.2023*23:59:58"_s));
    }
    // Characters of two, three and four UTF-8 bytes, which must come back whole.
    entries.push_back(makeEntry(EntryState::Changed, u"..\\€ß😀.txt"_s, letterCaseChangedStatusText(),
                                {}, u"0"_s, {}, {}, {}));
    const QString longTexts[] = {
        QString(300, u'ä'),                       // 2 bytes each: 127 fit
        QString(300, u'a'),                       // 255 fit
        u"x"_s + QString(100, u'€'),             // 1 + 84 * 3 = 253; the 85th would end at 256
        QString(253, u'x') + u"😀"_s,            // the 4-byte character does not fit whole
        QString(300, QChar(0xD800)),              // lone surrogates: U+FFFD, 3 bytes each
    };
    const QString cutTexts[] = {
        QString(127, u'ä'),
        QString(255, u'a'),
        u"x"_s + QString(84, u'€'),
        QString(253, u'x'),
        QString(85, QChar(0xFFFD)),
    };
    // Each long text fills every field, name included.
    for (const QString &text : longTexts)
        entries.push_back(makeEntry(EntryState::UpToDate, text, text, text, text, text, text, text));

    const QByteArray written = liststream::write(entries, {222, 111});
    const liststream::ReadResult read = liststream::read(written);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    ASSERT_EQ(read.entries.size(), entries.size());
    // The state entries and the emoji entry must come back unchanged; the long ones are checked by
    // name and transfer text.
    for (size_t i = 0; i < kEntryStateCount + 1; ++i)
        EXPECT_EQ(read.entries[i], entries[i]) << i;
    for (size_t k = 0; k < std::size(cutTexts); ++k) {
        const FileEntry &entry = read.entries[kEntryStateCount + 1 + k];
        EXPECT_EQ(entry.entryName, cutTexts[k]) << k;
        EXPECT_EQ(entry.transferText, cutTexts[k]) << k;
    }
    EXPECT_TRUE(read.widthsFound);
    EXPECT_EQ(read.widths.status, 222);
    EXPECT_EQ(read.widths.size, 111);
    EXPECT_EQ(read.column1Caption, u"Status"_s);
}

TEST(ListStream, SkipsEveryOtherValueType)
{
    const liststream::ReadResult read = liststream::read(streamWithEverything());
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.entries, entriesOfStreamWithEverything());
    EXPECT_TRUE(read.widthsFound);
    EXPECT_EQ(read.widths.status, 211);
    EXPECT_EQ(read.widths.size, 77); // its caption is Windows-1252
    EXPECT_EQ(read.column1Caption, u"Status"_s);
}

TEST(ListStream, ReadsWindows1252Texts)
{
    const liststream::ReadResult read = liststream::read(windows1252Stream());
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].entryName, u"..\\ärger.htm"_s);
    EXPECT_EQ(read.entries[0].statusText, u"€ 5"_s);
    EXPECT_EQ(read.entries[0].sizeText, u"\u0081\u008D\u0178\u00A0\u00FF"_s);
    EXPECT_EQ(read.entries[0].modifiedText, u"„“"_s);
    // Each text on its own: the valid UTF-8 name stays UTF-8 next to a Windows-1252 status.
    EXPECT_EQ(read.entries[1].entryName, u"..\\größer.htm"_s);
    EXPECT_EQ(read.entries[1].statusText, u"Größe"_s);
    // No columns: the default widths.
    EXPECT_FALSE(read.widthsFound);
    EXPECT_EQ(read.widths.status, 180);
    EXPECT_EQ(read.widths.size, 80);
}

TEST(ListStream, ReportsAColumnOneCaptionOtherThanStatus)
{
    const liststream::ReadResult read = liststream::read(earlierLayoutStream());
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.column1Caption, u"Größe"_s);
    EXPECT_FALSE(read.widthsFound); // neither "Status" nor " Größe "
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].entryName, u"C:\\web\\index.htm"_s);
}

TEST(ListStream, RefusesHostileStreams)
{
    for (const HostileStream &c : hostileStreams()) {
        const liststream::ReadResult read = liststream::read(c.stream);
        // A failed read must carry an error text, and a successful one none.
        EXPECT_EQ(read.ok, c.ok) << c.what << ": " << read.error.toStdString();
        EXPECT_EQ(read.entries.size(), c.entries) << c.what;
        EXPECT_EQ(read.error.isEmpty(), c.ok) << c.what;
    }
}

TEST(ListStream, CorruptedStreamsFailCleanly)
{
    std::vector<FileEntry> written = entriesOfStreamWithEverything();
    // The 300-character name is cut when written, so the expected entries for the second original
    // come from reading its own bytes.
    written.push_back(makeEntry(EntryState::AlwaysSend, QString(300, u'ö'), u"€"_s, {}, {}, {}, {}, {}));
    const struct
    {
        QByteArray stream;
        std::vector<FileEntry> entries;
    } originals[] = {
        {streamWithEverything(), entriesOfStreamWithEverything()},
        {liststream::write(written, {}), liststream::read(liststream::write(written, {})).entries},
    };
    std::mt19937 random(20240611); // fixed seed: the same damage on every run
    for (const auto &original : originals) {
        ASSERT_TRUE(liststream::read(original.stream).ok);
        // Cut off at every length: never understood, and what came back are whole entries.
        for (qsizetype length = 0; length < original.stream.size(); ++length) {
            const liststream::ReadResult read = liststream::read(original.stream.left(length));
            ASSERT_FALSE(read.ok) << length;
            EXPECT_FALSE(read.error.isEmpty()) << length;
            ASSERT_LE(read.entries.size(), original.entries.size()) << length;
            for (size_t i = 0; i < read.entries.size(); ++i)
                ASSERT_EQ(read.entries[i], original.entries[i]) << length << " " << i;
        }
        // Changed bytes: one to four at a time, anywhere.
        for (int round = 0; round < 20000; ++round) {
            QByteArray damaged = original.stream;
            const int changes = 1 + int(random() % 4);
            for (int k = 0; k < changes; ++k)
                damaged[qsizetype(random() % quint32(damaged.size()))] = char(random() & 0xFF);
            const liststream::ReadResult read = liststream::read(damaged);
            // Each entry needs at least 21 bytes, 20 fixed and a name length byte, so no read may
            // give more than size / 21 entries.
            ASSERT_LE(read.entries.size(), size_t(damaged.size() / 21)) << round;
            // Whatever the damage, a failed read carries an error text and a successful one does
            // not.
            ASSERT_EQ(read.error.isEmpty(), read.ok) << round;
        }
    }
}

TEST(ListStreamInPieces, GivesWhatTheWholeStreamGives)
{
    struct Input
    {
        QString what;
        QByteArray stream;
    };
    std::vector<Input> inputs = {
        {u"every value type"_s, streamWithEverything()},
        {u"Windows-1252 texts"_s, windows1252Stream()},
        {u"the earlier layout"_s, earlierLayoutStream()},
    };
    std::vector<FileEntry> entries = entriesOfStreamWithEverything();
    entries.push_back(makeEntry(EntryState::AlwaysSend, QString(300, u'ö'), u"€"_s, {}, {}, {}, {}, {}));
    const QByteArray written = liststream::write(entries, {190, 70});
    inputs.push_back({u"a written list"_s, written});
    for (const HostileStream &hostile : hostileStreams())
        inputs.push_back({QString::fromLatin1(hostile.what), hostile.stream});
    // A caption larger than the window has to be read in one piece all the same.
    StreamBuilder largeCaption;
    largeCaption.header().property("Columns").byte(14).byte(1).property("Caption").lstringValue(QByteArray(300'000, 'c'));
    largeCaption.end().end().end().end();
    inputs.push_back({u"a caption larger than the window"_s, largeCaption.bytes()});
    // Every prefix of two streams, from empty to one byte short.
    for (const QByteArray &stream : {streamWithEverything(), written})
        for (qsizetype length = 0; length < stream.size(); ++length)
            inputs.push_back({u"cut off after %1 bytes"_s.arg(length), stream.left(length)});
    std::mt19937 random(4711);
    for (int round = 0; round < 300; ++round) {
        // Rounds alternate between the written list and streamWithEverything.
        QByteArray damaged = round % 2 ? written : streamWithEverything();
        for (int k = 0; k < 3; ++k)
            damaged[qsizetype(random() % quint32(damaged.size()))] = char(random() & 0xFF);
        inputs.push_back({u"damage %1"_s.arg(round), damaged});
    }

    for (const Input &input : inputs) {
        const liststream::ReadResult whole = liststream::read(input.stream);
        // Pieces of 1 and 7 bytes split every field; 1 << 20 bytes is larger than any input here,
        // so that input arrives in a single piece.
        for (const qint64 pieceSize : {qint64(1), qint64(7), qint64(1) << 20}) {
            const liststream::ReadResult pieces = readInPieces(input.stream, pieceSize);
            const std::string where = input.what.toStdString() + ", pieces of " + std::to_string(pieceSize);
            ASSERT_EQ(pieces.ok, whole.ok) << where;
            // Even the error text must match, so the place where a read stops cannot depend on
            // where a piece ends.
            ASSERT_EQ(pieces.error, whole.error) << where;
            ASSERT_EQ(pieces.entries, whole.entries) << where;
            ASSERT_EQ(pieces.widths.status, whole.widths.status) << where;
            ASSERT_EQ(pieces.widths.size, whole.widths.size) << where;
            ASSERT_EQ(pieces.widthsFound, whole.widthsFound) << where;
            ASSERT_EQ(pieces.column1Caption, whole.column1Caption) << where;
        }
    }
}

TEST(ListStreamInPieces, RepeatingTextsAreSharedAcrossRefills)
{
    const QString dates[] = {u"01.02.2003-04:05:06"_s, u"24.12.2023-18:43:56"_s, u"31.12.2023-23:59:58"_s};
    std::vector<FileEntry> entries;
    for (int i = 0; i < 3000; ++i) {
        const QString &date = dates[i % 3];
        entries.push_back(makeEntry(EntryState::UpToDate, u"..\\ordner\\datei%1.html"_s.arg(i), statusTextOf(EntryState::UpToDate),
                                    {}, i % 2 ? u"1.234"_s : u"56.789"_s, date, date, {}));
    }
    const QByteArray stream = liststream::write(entries, {});
    // Small pieces make the reader refill its window many times over the 3000 entries.
    for (const qint64 pieceSize : {1, 7}) {
        const liststream::ReadResult read = readInPieces(stream, pieceSize);
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        ASSERT_EQ(read.entries, entries) << pieceSize;
        // Each text is decoded once and its string shared, however far the window moved on.
        for (size_t i = 2; i < entries.size(); ++i) {
            // Size texts alternate every other entry, so entry i must share its string with entry
            // i % 2, however many refills lie between them.
            ASSERT_EQ(read.entries[i].sizeText.constData(), read.entries[i % 2].sizeText.constData()) << i;
            ASSERT_EQ(read.entries[i].modifiedText.constData(), read.entries[i % 3].modifiedText.constData()) << i;
            // The sent date equals the modified date of the same entry, so both must point to one
            // string.
            ASSERT_EQ(read.entries[i].sentText.constData(), read.entries[i].modifiedText.constData()) << i;
        }
    }
}

TEST(ListStreamInPieces, ASourceThatStopsEarlyFailsTheRead)
{
    const QByteArray stream = liststream::write(entriesOfStreamWithEverything(), {});
    // The source stops before the first byte, inside the header, halfway, and three bytes short of
    // the end.
    for (const qint64 delivered : {qint64(0), qint64(10), stream.size() / 2, stream.size() - 3}) {
        PieceSource source(stream, 7, delivered);
        const liststream::ReadResult read = liststream::read(source);
        EXPECT_FALSE(read.ok) << delivered;
        EXPECT_FALSE(read.error.isEmpty()) << delivered;
    }
}
