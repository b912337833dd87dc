// Feeds arbitrary bytes to the SFTP packet reader as a received stream: splits it into packets
// and reads each with every reply reader, checking that nothing points outside the input and
// that attributes read back as they were written.
#include "core/sftp/sftppackets.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace loftwing::sftp;
using namespace loftwing::sftp::packets;

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

bool sameAttributes(const SftpAttributes &a, const SftpAttributes &b)
{
    return a.size == b.size && a.hasPermissions == b.hasPermissions && a.permissions == b.permissions
        && a.modified == b.modified && a.accessed == b.accessed && a.hasOwner == b.hasOwner && a.uid == b.uid
        && a.gid == b.gid;
}

void readAll(const PacketView &packet)
{
    StatusReply status;
    readStatus(packet, status);
    QByteArray handle;
    if (readHandle(packet, handle))
        require(handle.size() <= 256, "handle longer than 256 bytes");
    const char *data = nullptr;
    qsizetype size = 0;
    if (readData(packet, data, size))
        require(data >= packet.payload && data + size <= packet.payload + packet.payloadSize, "data outside the packet");
    QList<SftpNameEntry> entries;
    if (readName(packet, entries))
        require(entries.size() * 12 <= packet.payloadSize, "more names than the packet holds");
    SftpAttributes attributes;
    if (readAttributes(packet, attributes)) {
        QByteArray again;
        const qsizetype start = beginPacket(again, PacketType::Attrs);
        appendUint32(again, packet.id);
        appendAttributes(again, attributes);
        endPacket(again, start);
        PacketView copy;
        qsizetype consumed = 0;
        require(nextPacket(again.constData(), again.size(), copy, consumed) == FrameOutcome::Complete,
                "written attributes not framed");
        SftpAttributes reread;
        require(readAttributes(copy, reread) && sameAttributes(attributes, reread), "attributes changed on the way");
    }
    VersionReply version;
    readVersion(packet, version);
    QByteArray extended;
    readExtendedReply(packet, extended);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly the input's size, so that an over-read shows under the sanitizer.
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    qsizetype offset = 0;
    while (offset < input.size()) {
        PacketView packet;
        qsizetype consumed = 0;
        const FrameOutcome outcome = nextPacket(input.constData() + offset, input.size() - offset, packet, consumed);
        if (outcome != FrameOutcome::Complete)
            break;
        require(consumed >= 9 && consumed <= input.size() - offset, "packet size out of range");
        require(packet.payload + packet.payloadSize == input.constData() + offset + consumed, "payload end misplaced");
        readAll(packet);
        // Every type is read by every reader, whatever the packet said it was.
        for (const PacketType type : {PacketType::Status, PacketType::Handle, PacketType::Data, PacketType::Name,
                                      PacketType::Attrs, PacketType::Version}) {
            PacketView retyped = packet;
            retyped.type = type;
            readAll(retyped);
        }
        offset += consumed;
    }
    return 0;
}
