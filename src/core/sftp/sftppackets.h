#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace loftwing::sftp {

// A file's attributes as the server gives them (SFTP version 3 ATTRS). Fields the server left
// out keep their "unknown" values.
struct SftpAttributes
{
    qint64 size = -1;          // -1 unknown
    quint32 permissions = 0;   // full st_mode including type bits
    bool hasPermissions = false;
    qint64 modified = -1;      // seconds since 1970 UTC; -1 unknown
    qint64 accessed = -1;
    quint32 uid = 0;
    quint32 gid = 0;
    bool hasOwner = false;

    bool isFolder() const;
    bool isLink() const;
};

// One entry of a NAME reply. name is rawName decoded as UTF-8, or as Latin-1 when it is not
// valid UTF-8; requests about the file use rawName, so that such a file stays reachable.
struct SftpNameEntry
{
    QByteArray rawName;
    QString name;
    QString longName;
    SftpAttributes attributes;
};

// Reading and writing the packets of SFTP version 3 with OpenSSH's extensions. Nothing here
// touches a stream: requests are appended to a byte array, and replies are read from bytes
// already received. Every read is bounds-checked; a packet that does not hold what its type
// promises is reported as malformed.
namespace packets {

enum class PacketType : quint8 {
    Init = 1,
    Version = 2,
    Open = 3,
    Close = 4,
    Read = 5,
    Write = 6,
    Lstat = 7,
    Fstat = 8,
    Setstat = 9,
    Fsetstat = 10,
    Opendir = 11,
    Readdir = 12,
    Remove = 13,
    Mkdir = 14,
    Rmdir = 15,
    Realpath = 16,
    Stat = 17,
    Rename = 18,
    Readlink = 19,
    Symlink = 20,
    Status = 101,
    Handle = 102,
    Data = 103,
    Name = 104,
    Attrs = 105,
    Extended = 200,
    ExtendedReply = 201,
};

// The status codes of a STATUS reply.
enum StatusCode : quint32 {
    StatusOk = 0,
    StatusEof = 1,
    StatusNoSuchFile = 2,
    StatusPermissionDenied = 3,
    StatusFailure = 4,
    StatusBadMessage = 5,
    StatusNoConnection = 6,
    StatusConnectionLost = 7,
    StatusOpUnsupported = 8,
};

// The flags of OPEN.
enum OpenFlag : quint32 {
    OpenRead = 0x01,
    OpenWrite = 0x02,
    OpenAppend = 0x04,
    OpenCreate = 0x08,
    OpenTruncate = 0x10,
    OpenExclusive = 0x20,
};

// Which fields an ATTRS block holds.
enum AttributeFlag : quint32 {
    AttributeSize = 0x01,
    AttributeOwner = 0x02,
    AttributePermissions = 0x04,
    AttributeTimes = 0x08,
    AttributeExtended = 0x80000000u,
};

inline constexpr quint32 kProtocolVersion = 3;
// The longest packet body accepted (the length field's value): 256 KiB of data, as OpenSSH's
// server and client allow, and room for the headers around it.
inline constexpr quint32 kMaxPacketLength = 256 * 1024 + 1024;

// Starts a packet of the given type at the end of out and returns where it starts; the length
// is filled in by endPacket(). Requests other than INIT follow with their id (appendUint32).
qsizetype beginPacket(QByteArray &out, PacketType type);
void endPacket(QByteArray &out, qsizetype start);
void appendUint32(QByteArray &out, quint32 value);
void appendUint64(QByteArray &out, quint64 value);
void appendString(QByteArray &out, const char *data, qsizetype size);
void appendString(QByteArray &out, const QByteArray &text);
// Only the fields that are known: size >= 0, hasPermissions, hasOwner, modified >= 0 (accessed
// then defaults to modified).
void appendAttributes(QByteArray &out, const SftpAttributes &attributes);

// A request whose only argument is a string: a path (STAT, LSTAT, OPENDIR, REMOVE, RMDIR,
// REALPATH, READLINK) or a handle (CLOSE, READDIR, FSTAT).
void appendStringRequest(QByteArray &out, PacketType type, quint32 id, const QByteArray &text);
// A request with a path and attributes: MKDIR, SETSTAT.
void appendPathAttributesRequest(QByteArray &out, PacketType type, quint32 id, const QByteArray &path,
                                 const SftpAttributes &attributes);
void appendOpen(QByteArray &out, quint32 id, const QByteArray &path, quint32 openFlags);
void appendRead(QByteArray &out, quint32 id, const QByteArray &handle, quint64 offset, quint32 length);
void appendWrite(QByteArray &out, quint32 id, const QByteArray &handle, quint64 offset, const char *data,
                 quint32 length);
// RENAME, and extended requests whose arguments are strings ("posix-rename@openssh.com",
// "hardlink@openssh.com", "fsync@openssh.com", "statvfs@openssh.com").
void appendTwoPathRequest(QByteArray &out, PacketType type, quint32 id, const QByteArray &first,
                          const QByteArray &second);
void appendExtended(QByteArray &out, quint32 id, const QByteArray &name, const QList<QByteArray> &arguments);

// One packet found in received bytes. id is the request id, or the version for VERSION. The
// payload (what follows the id) points into the received bytes and is valid while they are.
struct PacketView
{
    PacketType type = PacketType::Status;
    quint32 id = 0;
    const char *payload = nullptr;
    qsizetype payloadSize = 0;
};

enum class FrameOutcome { Complete, NeedMore, Malformed };

// Looks for one whole packet at the start of data. Complete: packet is filled and consumed says
// how many bytes it took. Malformed: the length is out of range or the packet is too short for
// its id: the stream cannot be read on.
FrameOutcome nextPacket(const char *data, qsizetype size, PacketView &packet, qsizetype &consumed);

struct StatusReply
{
    quint32 code = StatusOk;
    QByteArray message;  // may be missing (servers older than version 3)
    QByteArray language;
};

struct VersionReply
{
    quint32 version = 0;
    QList<QPair<QByteArray, QByteArray>> extensions;
};

// Each reads the payload of its reply type; false when the packet has another type or its
// payload is malformed.
bool readStatus(const PacketView &packet, StatusReply &status);
bool readHandle(const PacketView &packet, QByteArray &handle);
// data points into the packet: no copy.
bool readData(const PacketView &packet, const char *&data, qsizetype &size);
bool readName(const PacketView &packet, QList<SftpNameEntry> &entries);
bool readAttributes(const PacketView &packet, SftpAttributes &attributes);
bool readVersion(const PacketView &packet, VersionReply &version);
// The reply's bytes after the id, as they are.
bool readExtendedReply(const PacketView &packet, QByteArray &data);

} // namespace packets

} // namespace loftwing::sftp
