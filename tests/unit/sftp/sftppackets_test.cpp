#include "core/sftp/sftppackets.h"

#include <gtest/gtest.h>

using namespace loftwing::sftp;
using namespace loftwing::sftp::packets;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A reply packet built as a server would: type, id, then body.
QByteArray reply(PacketType type, quint32 id, const QByteArray &body)
{
    QByteArray out;
    const qsizetype start = beginPacket(out, type);
    appendUint32(out, id);
    out.append(body);
    endPacket(out, start);
    return out;
}

PacketView frame(const QByteArray &bytes)
{
    PacketView packet;
    qsizetype consumed = 0;
    EXPECT_EQ(nextPacket(bytes.constData(), bytes.size(), packet, consumed), FrameOutcome::Complete);
    EXPECT_EQ(consumed, bytes.size());
    return packet;
}

QByteArray stringField(const QByteArray &text)
{
    QByteArray out;
    appendString(out, text);
    return out;
}

TEST(SftpPackets, RequestsHaveTheWireLayout)
{
    QByteArray out;
    appendOpen(out, 7, "/a", OpenWrite | OpenCreate | OpenTruncate);
    // length 19, OPEN, id 7, "/a", flags 0x1a, empty attributes
    EXPECT_EQ(out, hex("00000013" "03" "00000007" "00000002" "2f61" "0000001a" "00000000"));

    out.clear();
    appendWrite(out, 9, "h", 0x100000002ULL, "xy", 2);
    EXPECT_EQ(out, hex("00000018" "06" "00000009" "0000000168" "0000000100000002" "000000027879"));

    out.clear();
    SftpAttributes attributes;
    attributes.modified = 1700000000;
    appendPathAttributesRequest(out, PacketType::Setstat, 1, "f", attributes);
    // ACMODTIME only; access time follows the modification time
    EXPECT_EQ(out, hex("00000016" "09" "00000001" "0000000166" "00000008" "6553f100" "6553f100"));

    out.clear();
    appendExtended(out, 3, "posix-rename@openssh.com", {"a", "b"});
    EXPECT_EQ(out.mid(4, 5), hex("c800000003"));
    EXPECT_TRUE(out.endsWith(hex("0000000161" "0000000162")));
}

TEST(SftpPackets, AttributesSurviveARoundTrip)
{
    struct Case
    {
        const char *name;
        SftpAttributes attributes;
    };
    SftpAttributes everything;
    everything.size = 0x123456789AB;
    everything.permissions = 0100644;
    everything.hasPermissions = true;
    everything.modified = 1700000000;
    everything.accessed = 1600000000;
    everything.uid = 1000;
    everything.gid = 100;
    everything.hasOwner = true;
    SftpAttributes sizeOnly;
    sizeOnly.size = 0;
    SftpAttributes folder;
    folder.permissions = 040755;
    folder.hasPermissions = true;
    const Case cases[] = {{"nothing", SftpAttributes()}, {"everything", everything}, {"size only", sizeOnly}, {"folder", folder}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray body;
        appendAttributes(body, c.attributes);
        SftpAttributes read;
        ASSERT_TRUE(readAttributes(frame(reply(PacketType::Attrs, 5, body)), read));
        EXPECT_EQ(read.size, c.attributes.size);
        EXPECT_EQ(read.hasPermissions, c.attributes.hasPermissions);
        EXPECT_EQ(read.permissions, c.attributes.permissions);
        EXPECT_EQ(read.modified, c.attributes.modified);
        EXPECT_EQ(read.accessed, c.attributes.accessed);
        EXPECT_EQ(read.hasOwner, c.attributes.hasOwner);
        EXPECT_EQ(read.uid, c.attributes.uid);
        EXPECT_EQ(read.gid, c.attributes.gid);
    }
    EXPECT_TRUE(folder.isFolder());
    EXPECT_FALSE(folder.isLink());
    SftpAttributes link;
    link.permissions = 0120777;
    link.hasPermissions = true;
    EXPECT_TRUE(link.isLink());
    EXPECT_FALSE(link.isFolder());
}

TEST(SftpPackets, RepliesAreRead)
{
    // STATUS with and without the message of version 3
    StatusReply status;
    ASSERT_TRUE(readStatus(frame(reply(PacketType::Status, 4, hex("00000002") + stringField("No such file") + stringField("en"))), status));
    EXPECT_EQ(status.code, StatusNoSuchFile);
    EXPECT_EQ(status.message, "No such file");
    ASSERT_TRUE(readStatus(frame(reply(PacketType::Status, 4, hex("00000001"))), status));
    EXPECT_EQ(status.code, StatusEof);
    EXPECT_TRUE(status.message.isEmpty());

    // NAME: two entries, one name that is not UTF-8, and one with an extended attribute pair
    QByteArray body = hex("00000002");
    body += stringField("gr\xc3\xbc\xc3\x9f dich") + stringField("-rw-r--r-- 1 a b 3 Jan 1 grüß dich") + hex("00000001") + hex("0000000000000003");
    body += stringField("caf\xe9") + stringField("") + hex("80000000") + hex("00000001") + stringField("k") + stringField("v");
    QList<SftpNameEntry> entries;
    ASSERT_TRUE(readName(frame(reply(PacketType::Name, 8, body)), entries));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, QStringLiteral("grüß dich"));
    EXPECT_EQ(entries[0].attributes.size, 3);
    EXPECT_FALSE(entries[0].longName.isEmpty());
    EXPECT_EQ(entries[1].rawName, QByteArray("caf\xe9"));
    EXPECT_EQ(entries[1].name, QStringLiteral("café"));

    // VERSION with extensions; its id field is the version
    VersionReply version;
    const QByteArray versionBytes = reply(PacketType::Version, 3, stringField("posix-rename@openssh.com") + stringField("1")
                                                                    + stringField("fsync@openssh.com") + stringField("1"));
    ASSERT_TRUE(readVersion(frame(versionBytes), version));
    EXPECT_EQ(version.version, 3u);
    ASSERT_EQ(version.extensions.size(), 2);
    EXPECT_EQ(version.extensions[1].first, "fsync@openssh.com");

    const char *data = nullptr;
    qsizetype size = 0;
    // The data points into the packet's bytes: they must outlive the reading.
    const QByteArray dataBytes = reply(PacketType::Data, 2, stringField("abc"));
    ASSERT_TRUE(readData(frame(dataBytes), data, size));
    EXPECT_EQ(QByteArray(data, size), "abc");
    QByteArray handle;
    ASSERT_TRUE(readHandle(frame(reply(PacketType::Handle, 2, stringField("\x01\x02"))), handle));
    EXPECT_EQ(handle, "\x01\x02");
}

TEST(SftpPackets, StreamIsSplitIntoPacketsWhereverItIsCut)
{
    const QByteArray first = reply(PacketType::Status, 1, hex("00000000") + stringField("ok") + stringField(""));
    const QByteArray second = reply(PacketType::Data, 2, stringField(QByteArray(300, 'x')));
    const QByteArray stream = first + second;
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        const QByteArray arrived = stream.left(cut);
        PacketView packet;
        qsizetype consumed = 0;
        const FrameOutcome outcome = nextPacket(arrived.constData(), arrived.size(), packet, consumed);
        if (cut < first.size()) {
            ASSERT_EQ(outcome, FrameOutcome::NeedMore) << cut;
            continue;
        }
        ASSERT_EQ(outcome, FrameOutcome::Complete) << cut;
        ASSERT_EQ(consumed, first.size());
        EXPECT_EQ(packet.id, 1u);
        const FrameOutcome next = nextPacket(arrived.constData() + consumed, arrived.size() - consumed, packet, consumed);
        EXPECT_EQ(next, cut == stream.size() ? FrameOutcome::Complete : FrameOutcome::NeedMore) << cut;
    }
}

TEST(SftpPackets, MalformedInputIsRefusedWithoutReadingBeyondIt)
{
    enum class Reader { Frame, Status, Handle, Data, Name, Attrs, Version };
    struct Case
    {
        const char *name;
        Reader reader;
        QByteArray packet;
    };
    const QByteArray tooLong = hex("00041401") + QByteArray(8, '\0'); // 267265 > the limit
    const Case cases[] = {
        {"length below type and id", Reader::Frame, hex("0000000465000000")},
        {"length beyond the limit", Reader::Frame, tooLong},
        {"length of 0xffffffff", Reader::Frame, hex("ffffffff65")},
        {"status code cut", Reader::Status, reply(PacketType::Status, 1, hex("0000"))},
        {"status message beyond the end", Reader::Status, reply(PacketType::Status, 1, hex("00000004" "00000010" "6162"))},
        {"status read from a handle", Reader::Status, reply(PacketType::Handle, 1, stringField("h"))},
        {"handle longer than 256 bytes", Reader::Handle, reply(PacketType::Handle, 1, stringField(QByteArray(257, 'h')))},
        {"handle length beyond the end", Reader::Handle, reply(PacketType::Handle, 1, hex("0000ffff" "6868"))},
        {"data length beyond the end", Reader::Data, reply(PacketType::Data, 1, hex("7fffffff" "6868"))},
        {"data read from a status", Reader::Data, reply(PacketType::Status, 1, hex("00000000"))},
        {"name count beyond what fits", Reader::Name, reply(PacketType::Name, 1, hex("ffffffff" "00000001" "61" "00000000" "00000000"))},
        {"name entry without attributes", Reader::Name, reply(PacketType::Name, 1, hex("00000001" "00000001" "61" "00000000" "00000001" "000000"))},
        {"size field cut", Reader::Attrs, reply(PacketType::Attrs, 1, hex("00000001" "00000000"))},
        {"extended pairs beyond what fits", Reader::Attrs, reply(PacketType::Attrs, 1, hex("80000000" "7fffffff"))},
        {"extended pair cut", Reader::Attrs, reply(PacketType::Attrs, 1, hex("80000000" "00000001" "00000001" "6b" "00000005" "76"))},
        {"version extension without data", Reader::Version, reply(PacketType::Version, 3, stringField("ext"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of exactly the packet's size, so that an over-read shows under the sanitizers.
        const QByteArray bytes = c.packet;
        PacketView packet;
        qsizetype consumed = 0;
        const FrameOutcome outcome = nextPacket(bytes.constData(), bytes.size(), packet, consumed);
        if (c.reader == Reader::Frame) {
            EXPECT_EQ(outcome, FrameOutcome::Malformed);
            continue;
        }
        ASSERT_EQ(outcome, FrameOutcome::Complete);
        StatusReply status;
        QByteArray handle;
        const char *data = nullptr;
        qsizetype size = 0;
        QList<SftpNameEntry> entries;
        SftpAttributes attributes;
        VersionReply version;
        bool read = true;
        switch (c.reader) {
        case Reader::Status: read = readStatus(packet, status); break;
        case Reader::Handle: read = readHandle(packet, handle); break;
        case Reader::Data: read = readData(packet, data, size); break;
        case Reader::Name: read = readName(packet, entries); break;
        case Reader::Attrs: read = readAttributes(packet, attributes); break;
        case Reader::Version: read = readVersion(packet, version); break;
        case Reader::Frame: break;
        }
        EXPECT_FALSE(read);
    }
}

} // namespace
