#include "core/sftp/sftppackets.h"

#include "core/ftp/ftpreplyparser.h"

#include <cstring>
#include <limits>

namespace loftwing::sftp {

namespace {

constexpr quint32 kFileTypeMask = 0170000;
constexpr quint32 kFileTypeFolder = 0040000;
constexpr quint32 kFileTypeLink = 0120000;

quint32 bigEndian32(const char *data)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

// Reads a payload front to back. Once a read runs past the end, every later read fails too,
// so a caller may check ok() once after several reads.
class PayloadCursor
{
public:
    PayloadCursor(const char *data, qsizetype size) : m_data(data), m_size(size) {}

    bool ok() const { return m_ok; }
    qsizetype remaining() const { return m_ok ? m_size - m_position : 0; }

    quint32 uint32()
    {
        if (!take(4))
            return 0;
        return bigEndian32(m_data + m_position - 4);
    }

    quint64 uint64()
    {
        const quint64 high = uint32();
        const quint64 low = uint32();
        return (high << 32) | low;
    }

    // A length-prefixed string; points into the payload.
    bool string(const char *&data, qsizetype &size)
    {
        const quint32 length = uint32();
        if (!m_ok || qint64(length) > m_size - m_position) {
            m_ok = false;
            return false;
        }
        data = m_data + m_position;
        size = qsizetype(length);
        m_position += size;
        return true;
    }

    QByteArray string()
    {
        const char *data = nullptr;
        qsizetype size = 0;
        if (!string(data, size))
            return {};
        return QByteArray(data, size);
    }

private:
    bool take(qsizetype count)
    {
        if (!m_ok || m_size - m_position < count) {
            m_ok = false;
            return false;
        }
        m_position += count;
        return true;
    }

    const char *m_data;
    qsizetype m_size;
    qsizetype m_position = 0;
    bool m_ok = true;
};

bool readAttributeBlock(PayloadCursor &cursor, SftpAttributes &attributes)
{
    attributes = SftpAttributes();
    const quint32 flags = cursor.uint32();
    if (flags & packets::AttributeSize) {
        const quint64 size = cursor.uint64();
        // A size beyond qint64 cannot be a real file's: treated as unknown.
        attributes.size = size > quint64(std::numeric_limits<qint64>::max()) ? -1 : qint64(size);
    }
    if (flags & packets::AttributeOwner) {
        attributes.uid = cursor.uint32();
        attributes.gid = cursor.uint32();
        attributes.hasOwner = true;
    }
    if (flags & packets::AttributePermissions) {
        attributes.permissions = cursor.uint32();
        attributes.hasPermissions = true;
    }
    if (flags & packets::AttributeTimes) {
        attributes.accessed = cursor.uint32();
        attributes.modified = cursor.uint32();
    }
    if (flags & packets::AttributeExtended) {
        const quint32 count = cursor.uint32();
        // Each pair takes at least two length fields: a count beyond that is a lie.
        if (qint64(count) > cursor.remaining() / 8)
            return false;
        for (quint32 i = 0; i < count && cursor.ok(); ++i) {
            const char *data = nullptr;
            qsizetype size = 0;
            cursor.string(data, size);
            cursor.string(data, size);
        }
    }
    return cursor.ok();
}

bool hasType(const packets::PacketView &packet, packets::PacketType type)
{
    return packet.type == type && (packet.payloadSize == 0 || packet.payload);
}

} // namespace

bool SftpAttributes::isFolder() const
{
    return hasPermissions && (permissions & kFileTypeMask) == kFileTypeFolder;
}

bool SftpAttributes::isLink() const
{
    return hasPermissions && (permissions & kFileTypeMask) == kFileTypeLink;
}

namespace packets {

qsizetype beginPacket(QByteArray &out, PacketType type)
{
    const qsizetype start = out.size();
    appendUint32(out, 0);
    out.append(char(type));
    return start;
}

void endPacket(QByteArray &out, qsizetype start)
{
    const quint32 length = quint32(out.size() - start - 4);
    char *field = out.data() + start;
    field[0] = char(length >> 24);
    field[1] = char(length >> 16);
    field[2] = char(length >> 8);
    field[3] = char(length);
}

void appendUint32(QByteArray &out, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendUint64(QByteArray &out, quint64 value)
{
    appendUint32(out, quint32(value >> 32));
    appendUint32(out, quint32(value));
}

void appendString(QByteArray &out, const char *data, qsizetype size)
{
    appendUint32(out, quint32(size));
    out.append(data, size);
}

void appendString(QByteArray &out, const QByteArray &text)
{
    appendString(out, text.constData(), text.size());
}

void appendAttributes(QByteArray &out, const SftpAttributes &attributes)
{
    quint32 flags = 0;
    if (attributes.size >= 0)
        flags |= AttributeSize;
    if (attributes.hasOwner)
        flags |= AttributeOwner;
    if (attributes.hasPermissions)
        flags |= AttributePermissions;
    if (attributes.modified >= 0)
        flags |= AttributeTimes;
    appendUint32(out, flags);
    if (flags & AttributeSize)
        appendUint64(out, quint64(attributes.size));
    if (flags & AttributeOwner) {
        appendUint32(out, attributes.uid);
        appendUint32(out, attributes.gid);
    }
    if (flags & AttributePermissions)
        appendUint32(out, attributes.permissions);
    if (flags & AttributeTimes) {
        appendUint32(out, quint32(attributes.accessed >= 0 ? attributes.accessed : attributes.modified));
        appendUint32(out, quint32(attributes.modified));
    }
}

void appendStringRequest(QByteArray &out, PacketType type, quint32 id, const QByteArray &text)
{
    const qsizetype start = beginPacket(out, type);
    appendUint32(out, id);
    appendString(out, text);
    endPacket(out, start);
}

void appendPathAttributesRequest(QByteArray &out, PacketType type, quint32 id, const QByteArray &path,
                                 const SftpAttributes &attributes)
{
    const qsizetype start = beginPacket(out, type);
    appendUint32(out, id);
    appendString(out, path);
    appendAttributes(out, attributes);
    endPacket(out, start);
}

void appendOpen(QByteArray &out, quint32 id, const QByteArray &path, quint32 openFlags)
{
    const qsizetype start = beginPacket(out, PacketType::Open);
    appendUint32(out, id);
    appendString(out, path);
    appendUint32(out, openFlags);
    appendAttributes(out, SftpAttributes());
    endPacket(out, start);
}

void appendRead(QByteArray &out, quint32 id, const QByteArray &handle, quint64 offset, quint32 length)
{
    const qsizetype start = beginPacket(out, PacketType::Read);
    appendUint32(out, id);
    appendString(out, handle);
    appendUint64(out, offset);
    appendUint32(out, length);
    endPacket(out, start);
}

void appendWrite(QByteArray &out, quint32 id, const QByteArray &handle, quint64 offset, const char *data,
                 quint32 length)
{
    const qsizetype start = beginPacket(out, PacketType::Write);
    appendUint32(out, id);
    appendString(out, handle);
    appendUint64(out, offset);
    appendString(out, data, qsizetype(length));
    endPacket(out, start);
}

void appendTwoPathRequest(QByteArray &out, PacketType type, quint32 id, const QByteArray &first,
                          const QByteArray &second)
{
    const qsizetype start = beginPacket(out, type);
    appendUint32(out, id);
    appendString(out, first);
    appendString(out, second);
    endPacket(out, start);
}

void appendExtended(QByteArray &out, quint32 id, const QByteArray &name, const QList<QByteArray> &arguments)
{
    const qsizetype start = beginPacket(out, PacketType::Extended);
    appendUint32(out, id);
    appendString(out, name);
    for (const QByteArray &argument : arguments)
        appendString(out, argument);
    endPacket(out, start);
}

FrameOutcome nextPacket(const char *data, qsizetype size, PacketView &packet, qsizetype &consumed)
{
    consumed = 0;
    if (size < 4)
        return FrameOutcome::NeedMore;
    const quint32 length = bigEndian32(data);
    // Every packet holds its type and a request id (or, for VERSION, the version).
    if (length < 5 || length > kMaxPacketLength)
        return FrameOutcome::Malformed;
    if (size - 4 < qsizetype(length))
        return FrameOutcome::NeedMore;
    packet.type = PacketType(quint8(data[4]));
    packet.id = bigEndian32(data + 5);
    packet.payload = data + 9;
    packet.payloadSize = qsizetype(length) - 5;
    consumed = 4 + qsizetype(length);
    return FrameOutcome::Complete;
}

bool readStatus(const PacketView &packet, StatusReply &status)
{
    if (!hasType(packet, PacketType::Status))
        return false;
    PayloadCursor cursor(packet.payload, packet.payloadSize);
    status = StatusReply();
    status.code = cursor.uint32();
    if (!cursor.ok())
        return false;
    // Message and language tag came with version 3; a server that leaves them out is still
    // understood.
    if (cursor.remaining() == 0)
        return true;
    status.message = cursor.string();
    if (cursor.ok() && cursor.remaining() > 0)
        status.language = cursor.string();
    return cursor.ok();
}

bool readHandle(const PacketView &packet, QByteArray &handle)
{
    if (!hasType(packet, PacketType::Handle))
        return false;
    PayloadCursor cursor(packet.payload, packet.payloadSize);
    handle = cursor.string();
    // A handle is at most 256 bytes long.
    return cursor.ok() && handle.size() <= 256;
}

bool readData(const PacketView &packet, const char *&data, qsizetype &size)
{
    if (!hasType(packet, PacketType::Data))
        return false;
    PayloadCursor cursor(packet.payload, packet.payloadSize);
    return cursor.string(data, size);
}

bool readName(const PacketView &packet, QList<SftpNameEntry> &entries)
{
    entries.clear();
    if (!hasType(packet, PacketType::Name))
        return false;
    PayloadCursor cursor(packet.payload, packet.payloadSize);
    const quint32 count = cursor.uint32();
    // An entry takes at least two length fields and an attribute flag word.
    if (!cursor.ok() || qint64(count) > cursor.remaining() / 12)
        return false;
    entries.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        SftpNameEntry entry;
        entry.rawName = cursor.string();
        const QByteArray longName = cursor.string();
        if (!readAttributeBlock(cursor, entry.attributes))
            return false;
        entry.name = ftp::decodeReplyLine(entry.rawName);
        entry.longName = ftp::decodeReplyLine(longName);
        entries.append(entry);
    }
    return cursor.ok();
}

bool readAttributes(const PacketView &packet, SftpAttributes &attributes)
{
    if (!hasType(packet, PacketType::Attrs))
        return false;
    PayloadCursor cursor(packet.payload, packet.payloadSize);
    return readAttributeBlock(cursor, attributes);
}

bool readVersion(const PacketView &packet, VersionReply &version)
{
    version = VersionReply();
    if (!hasType(packet, PacketType::Version))
        return false;
    version.version = packet.id;
    PayloadCursor cursor(packet.payload, packet.payloadSize);
    while (cursor.ok() && cursor.remaining() > 0) {
        const QByteArray name = cursor.string();
        const QByteArray data = cursor.string();
        if (cursor.ok())
            version.extensions.append({name, data});
    }
    return cursor.ok();
}

bool readExtendedReply(const PacketView &packet, QByteArray &data)
{
    if (!hasType(packet, PacketType::ExtendedReply))
        return false;
    data = QByteArray(packet.payload, packet.payloadSize);
    return true;
}

} // namespace packets

} // namespace loftwing::sftp
