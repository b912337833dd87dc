#include "core/sftp/sftpchannel.h"

#include "core/ftp/bandwidthlimiter.h"
#include "core/ftp/ftpreplyparser.h"

#include <QFile>
#include <QThread>

#include <algorithm>

namespace loftwing::sftp {

using ftp::FtpResult;
using packets::PacketType;
using packets::PacketView;

namespace {

// What one READ or WRITE moves, and how many of them are in flight at once: OpenSSH's client
// uses the same, and every server accepts 32 KiB.
constexpr qint64 kBlockSize = 32 * 1024;
constexpr int kMaxInFlight = 64;
// The local file is read in pieces of this size, each cut into WRITE packets.
constexpr qint64 kLocalReadSize = 1024 * 1024;
// How much one read of the stream takes at most: as much as an SSH channel's receive window, so
// that the transport may open that window wide in one read.
constexpr qint64 kStreamReadSize = 4 * 1024 * 1024;
// What the receive buffer holds from the start; it grows when a download needs more.
constexpr qsizetype kInitialReceiveCapacity = 256 * 1024;
// The consumed front of the buffers is dropped once it grows past this.
constexpr qsizetype kCompactAfter = 1024 * 1024;

const QString kTextBroken = QStringLiteral("426 Verbindung unterbrochen");

FtpResult localReadFailure()
{
    return FtpResult::permanentFailure(ftp::kCodeFailure, QStringLiteral("426 Lokale Datei nicht lesbar"));
}

FtpResult localWriteFailure()
{
    return FtpResult::permanentFailure(ftp::kCodeFailure, QStringLiteral("426 Lokale Datei nicht schreibbar"));
}

} // namespace

SftpChannel::SftpChannel(SftpTransport &transport) : m_transport(transport)
{
    m_receiveBuffer.reserve(kInitialReceiveCapacity);
    m_hookClock.start();
}

SftpChannel::~SftpChannel() = default;

void SftpChannel::setWaitContext(const ftp::WaitContext &context)
{
    m_wait = context;
}

void SftpChannel::setBandwidthLimiter(std::shared_ptr<ftp::BandwidthLimiter> limiter)
{
    m_limiter = std::move(limiter);
}

void SftpChannel::setProgress(std::function<void(qint64, qint64)> progress)
{
    m_progress = std::move(progress);
}

// ---- moving bytes -----------------------------------------------------------------------------

FtpResult SftpChannel::brokenResult() const
{
    return {ftp::kCodeFailure, m_brokenText.isEmpty() ? kTextBroken : m_brokenText};
}

FtpResult SftpChannel::failWith(int code, const QString &text)
{
    m_broken = true;
    m_brokenText = text;
    return {code, text};
}

FtpResult SftpChannel::malformed()
{
    return failWith(ftp::kCodeFailure, QStringLiteral("426 Unlesbare Antwort des Servers"));
}

FtpResult SftpChannel::checkPath(const QString &path, QByteArray &encoded) const
{
    if (path.contains(QChar(0)))
        return {ftp::kCodeBadArgument, QStringLiteral("501 Nullzeichen im Pfad abgelehnt")};
    if (m_broken)
        return brokenResult();
    encoded = path.toUtf8();
    return FtpResult::success();
}

void SftpChannel::callWaitHook()
{
    m_hookClock.restart();
    if (m_wait.waitHook)
        m_wait.waitHook();
}

FtpResult SftpChannel::moveBytes(bool &progressed)
{
    progressed = false;
    const auto streamFailure = [this] {
        const QString reason = m_transport.errorText();
        return failWith(ftp::kCodeFailure,
                        reason.isEmpty() ? kTextBroken
                                         : kTextBroken + QStringLiteral(" (%1)").arg(ftp::escapeControlCharacters(reason)));
    };

    while (m_sendOffset < m_sendBuffer.size()) {
        const qint64 written = m_transport.writeSome(m_sendBuffer.constData() + m_sendOffset,
                                                     m_sendBuffer.size() - m_sendOffset);
        if (written < 0)
            return streamFailure();
        if (written == 0)
            break;
        m_sendOffset += written;
        m_totalSent += written;
        progressed = true;
    }
    if (m_sendOffset == m_sendBuffer.size()) {
        m_sendBuffer.resize(0); // keeps the capacity for the next packets
        m_sendOffset = 0;
    } else if (m_sendOffset > kCompactAfter) {
        m_sendBuffer.remove(0, m_sendOffset);
        m_sendOffset = 0;
    }

    if (m_receiveOffset == m_receiveBuffer.size()) {
        m_receiveBuffer.resize(0);
        m_receiveOffset = 0;
    } else if (m_receiveOffset > kCompactAfter) {
        m_receiveBuffer.remove(0, m_receiveOffset);
        m_receiveOffset = 0;
    }
    const qsizetype before = m_receiveBuffer.size();
    const SftpTransport::Status status = m_transport.readSome(m_receiveBuffer, kStreamReadSize);
    const qsizetype received = m_receiveBuffer.size() - before;
    if (received > 0) {
        m_totalReceived += received;
        progressed = true;
    }
    // Bytes that came with the end of the stream are still read; the failure shows at the next
    // wait that finds no whole reply in them.
    if (status != SftpTransport::Status::Ok && received == 0)
        return streamFailure();
    return FtpResult::success();
}

FtpResult SftpChannel::nextReply(PacketView &packet)
{
    if (m_broken)
        return brokenResult();
    QElapsedTimer idle;
    idle.start();
    for (;;) {
        if (m_wait.aborted())
            return failWith(ftp::kCodeAborted, QStringLiteral("427 Abbruch durch Anwender"));
        qsizetype consumed = 0;
        const packets::FrameOutcome outcome = packets::nextPacket(
            m_receiveBuffer.constData() + m_receiveOffset, m_receiveBuffer.size() - m_receiveOffset, packet, consumed);
        if (outcome == packets::FrameOutcome::Complete) {
            m_receiveOffset += consumed;
            if (m_hookClock.elapsed() >= ftp::kWaitSliceMs)
                callWaitHook();
            return FtpResult::success();
        }
        if (outcome == packets::FrameOutcome::Malformed)
            return malformed();

        bool progressed = false;
        const FtpResult moved = moveBytes(progressed);
        if (!moved.ok())
            return moved;
        if (progressed) {
            idle.restart();
            if (m_hookClock.elapsed() >= ftp::kWaitSliceMs)
                callWaitHook();
            continue;
        }
        if (idle.elapsed() >= m_wait.timeoutMs)
            return failWith(ftp::kCodeTimedOut, QStringLiteral("428 Zeitüberschreitung"));
        m_transport.waitForActivity(ftp::kWaitSliceMs, m_sendOffset < m_sendBuffer.size());
        callWaitHook();
    }
}

FtpResult SftpChannel::replyTo(quint32 id, PacketView &packet)
{
    const FtpResult result = nextReply(packet);
    if (!result.ok())
        return result;
    if (packet.id != id)
        return malformed();
    return FtpResult::success();
}

FtpResult SftpChannel::pause(qint64 milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (m_wait.aborted())
            return failWith(ftp::kCodeAborted, QStringLiteral("427 Abbruch durch Anwender"));
        const qint64 left = milliseconds - clock.elapsed();
        if (left <= 0)
            return FtpResult::success();
        QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(left, 1, ftp::kWaitSliceMs)));
        callWaitHook();
    }
}

void SftpChannel::reportProgress(qint64 done, qint64 delta)
{
    if (m_progress && delta > 0)
        m_progress(done, delta);
}

// ---- replies ----------------------------------------------------------------------------------

FtpResult SftpChannel::statusResult(const packets::StatusReply &status) const
{
    QString text;
    int code = 550;
    switch (status.code) {
    case packets::StatusOk:
        return FtpResult::success();
    case packets::StatusEof:
        text = QStringLiteral("550 Unerwartetes Dateiende");
        break;
    case packets::StatusNoSuchFile:
        text = QStringLiteral("550 Datei oder Ordner nicht gefunden");
        break;
    case packets::StatusPermissionDenied:
        text = QStringLiteral("550 Zugriff verweigert");
        break;
    case packets::StatusFailure:
        text = QStringLiteral("550 Vom Server abgelehnt");
        break;
    case packets::StatusOpUnsupported:
        code = 502;
        text = QStringLiteral("502 Vom Server nicht unterstützt");
        break;
    case packets::StatusBadMessage:
        code = ftp::kCodeFailure;
        text = QStringLiteral("426 Anfrage vom Server nicht verstanden");
        break;
    default:
        code = ftp::kCodeFailure;
        text = QStringLiteral("426 Fehler %1 vom Server").arg(status.code);
        break;
    }
    const QString message = ftp::escapeControlCharacters(ftp::decodeReplyLine(status.message)).trimmed();
    if (!message.isEmpty())
        text += QStringLiteral(" (%1)").arg(message);
    return {code, text};
}

FtpResult SftpChannel::statusReply(const PacketView &packet)
{
    packets::StatusReply status;
    if (!packets::readStatus(packet, status))
        return malformed();
    return statusResult(status);
}

FtpResult SftpChannel::simpleRequest(quint32 id)
{
    PacketView packet;
    const FtpResult result = replyTo(id, packet);
    if (!result.ok())
        return result;
    return statusReply(packet);
}

FtpResult SftpChannel::attributesRequest(PacketType type, const QString &path, SftpAttributes &attributes)
{
    attributes = SftpAttributes();
    QByteArray encoded;
    const FtpResult checked = checkPath(path, encoded);
    if (!checked.ok())
        return checked;
    const quint32 id = takeId();
    packets::appendStringRequest(m_sendBuffer, type, id, encoded);
    PacketView packet;
    const FtpResult result = replyTo(id, packet);
    if (!result.ok())
        return result;
    if (packet.type == PacketType::Status)
        return statusReply(packet);
    if (!packets::readAttributes(packet, attributes))
        return malformed();
    return FtpResult::success();
}

FtpResult SftpChannel::nameRequest(PacketType type, const QString &path, QString &name)
{
    name.clear();
    QByteArray encoded;
    const FtpResult checked = checkPath(path, encoded);
    if (!checked.ok())
        return checked;
    const quint32 id = takeId();
    packets::appendStringRequest(m_sendBuffer, type, id, encoded);
    PacketView packet;
    const FtpResult result = replyTo(id, packet);
    if (!result.ok())
        return result;
    if (packet.type == PacketType::Status)
        return statusReply(packet);
    QList<SftpNameEntry> entries;
    if (!packets::readName(packet, entries) || entries.size() != 1)
        return malformed();
    name = entries.first().name;
    return FtpResult::success();
}

FtpResult SftpChannel::openHandle(PacketType type, const QByteArray &path, quint32 flags, QByteArray &handle)
{
    const quint32 id = takeId();
    if (type == PacketType::Open)
        packets::appendOpen(m_sendBuffer, id, path, flags);
    else
        packets::appendStringRequest(m_sendBuffer, type, id, path);
    PacketView packet;
    const FtpResult result = replyTo(id, packet);
    if (!result.ok())
        return result;
    if (packet.type == PacketType::Status) {
        const FtpResult refused = statusReply(packet);
        // A STATUS OK in place of a handle leaves nothing to work on.
        return refused.ok() ? malformed() : refused;
    }
    if (!packets::readHandle(packet, handle))
        return malformed();
    return FtpResult::success();
}

FtpResult SftpChannel::closeHandle(const QByteArray &handle)
{
    const quint32 id = takeId();
    packets::appendStringRequest(m_sendBuffer, PacketType::Close, id, handle);
    return simpleRequest(id);
}

FtpResult SftpChannel::fileSize(const QByteArray &handle, qint64 &size)
{
    size = -1;
    const quint32 id = takeId();
    packets::appendStringRequest(m_sendBuffer, PacketType::Fstat, id, handle);
    PacketView packet;
    const FtpResult result = replyTo(id, packet);
    if (!result.ok())
        return result;
    if (packet.type == PacketType::Status) {
        const FtpResult refused = statusReply(packet);
        return refused.ok() ? malformed() : refused;
    }
    SftpAttributes attributes;
    if (!packets::readAttributes(packet, attributes))
        return malformed();
    size = attributes.size;
    return FtpResult::success();
}

// ---- requests ---------------------------------------------------------------------------------

FtpResult SftpChannel::start()
{
    if (m_broken)
        return brokenResult();
    const qsizetype begin = packets::beginPacket(m_sendBuffer, PacketType::Init);
    packets::appendUint32(m_sendBuffer, packets::kProtocolVersion);
    packets::endPacket(m_sendBuffer, begin);
    PacketView packet;
    const FtpResult result = nextReply(packet);
    if (!result.ok())
        return result;
    packets::VersionReply version;
    if (!packets::readVersion(packet, version))
        return malformed();
    if (version.version < packets::kProtocolVersion)
        return failWith(ftp::kCodeFailure,
                        QStringLiteral("426 SFTP-Version %1 des Servers nicht unterstützt").arg(version.version));
    m_extensions.clear();
    for (const auto &extension : std::as_const(version.extensions))
        m_extensions.insert(extension.first, extension.second);
    return FtpResult::success();
}

bool SftpChannel::offers(const QByteArray &extension) const
{
    return m_extensions.contains(extension);
}

FtpResult SftpChannel::realPath(const QString &path, QString &resolved)
{
    return nameRequest(PacketType::Realpath, path, resolved);
}

FtpResult SftpChannel::stat(const QString &path, SftpAttributes &attributes)
{
    return attributesRequest(PacketType::Stat, path, attributes);
}

FtpResult SftpChannel::lstat(const QString &path, SftpAttributes &attributes)
{
    return attributesRequest(PacketType::Lstat, path, attributes);
}

FtpResult SftpChannel::readLink(const QString &path, QString &target)
{
    return nameRequest(PacketType::Readlink, path, target);
}

FtpResult SftpChannel::readFolder(const QString &path, QList<SftpNameEntry> &entries)
{
    entries.clear();
    QByteArray encoded;
    FtpResult result = checkPath(path, encoded);
    if (!result.ok())
        return result;
    QByteArray handle;
    result = openHandle(PacketType::Opendir, encoded, 0, handle);
    if (!result.ok())
        return result;
    FtpResult reading;
    for (;;) {
        const quint32 id = takeId();
        packets::appendStringRequest(m_sendBuffer, PacketType::Readdir, id, handle);
        PacketView packet;
        reading = replyTo(id, packet);
        if (!reading.ok())
            return reading;
        if (packet.type == PacketType::Status) {
            packets::StatusReply status;
            if (!packets::readStatus(packet, status))
                return malformed();
            if (status.code != packets::StatusEof)
                reading = status.code == packets::StatusOk ? malformed() : statusResult(status);
            break;
        }
        QList<SftpNameEntry> batch;
        if (!packets::readName(packet, batch))
            return malformed();
        for (SftpNameEntry &entry : batch) {
            if (entry.rawName != "." && entry.rawName != "..")
                entries.append(std::move(entry));
        }
    }
    if (m_broken)
        return reading;
    const FtpResult closed = closeHandle(handle);
    return reading.ok() ? closed : reading;
}

FtpResult SftpChannel::makeFolder(const QString &path)
{
    QByteArray encoded;
    const FtpResult checked = checkPath(path, encoded);
    if (!checked.ok())
        return checked;
    const quint32 id = takeId();
    packets::appendPathAttributesRequest(m_sendBuffer, PacketType::Mkdir, id, encoded, SftpAttributes());
    return simpleRequest(id);
}

FtpResult SftpChannel::removeFolder(const QString &path)
{
    QByteArray encoded;
    const FtpResult checked = checkPath(path, encoded);
    if (!checked.ok())
        return checked;
    const quint32 id = takeId();
    packets::appendStringRequest(m_sendBuffer, PacketType::Rmdir, id, encoded);
    return simpleRequest(id);
}

FtpResult SftpChannel::removeFile(const QString &path)
{
    QByteArray encoded;
    const FtpResult checked = checkPath(path, encoded);
    if (!checked.ok())
        return checked;
    const quint32 id = takeId();
    packets::appendStringRequest(m_sendBuffer, PacketType::Remove, id, encoded);
    return simpleRequest(id);
}

FtpResult SftpChannel::rename(const QString &from, const QString &to, bool replace)
{
    QByteArray encodedFrom;
    QByteArray encodedTo;
    FtpResult checked = checkPath(from, encodedFrom);
    if (checked.ok())
        checked = checkPath(to, encodedTo);
    if (!checked.ok())
        return checked;
    const quint32 id = takeId();
    static const QByteArray posixRename = QByteArrayLiteral("posix-rename@openssh.com");
    if (replace && offers(posixRename))
        packets::appendExtended(m_sendBuffer, id, posixRename, {encodedFrom, encodedTo});
    else
        packets::appendTwoPathRequest(m_sendBuffer, PacketType::Rename, id, encodedFrom, encodedTo);
    return simpleRequest(id);
}

FtpResult SftpChannel::setPermissions(const QString &path, quint32 mode)
{
    QByteArray encoded;
    const FtpResult checked = checkPath(path, encoded);
    if (!checked.ok())
        return checked;
    SftpAttributes attributes;
    attributes.permissions = mode;
    attributes.hasPermissions = true;
    const quint32 id = takeId();
    packets::appendPathAttributesRequest(m_sendBuffer, PacketType::Setstat, id, encoded, attributes);
    return simpleRequest(id);
}

FtpResult SftpChannel::setModificationTime(const QString &path, qint64 seconds)
{
    QByteArray encoded;
    const FtpResult checked = checkPath(path, encoded);
    if (!checked.ok())
        return checked;
    SftpAttributes attributes;
    attributes.modified = std::max<qint64>(seconds, 0);
    attributes.accessed = attributes.modified;
    const quint32 id = takeId();
    packets::appendPathAttributesRequest(m_sendBuffer, PacketType::Setstat, id, encoded, attributes);
    return simpleRequest(id);
}

// ---- transfers --------------------------------------------------------------------------------

FtpResult SftpChannel::upload(const QString &remotePath, const QString &localPath, UploadMode mode, qint64 resumeAt,
                              qint64 &bytesMoved)
{
    bytesMoved = 0;
    QByteArray encoded;
    FtpResult result = checkPath(remotePath, encoded);
    if (!result.ok())
        return result;
    QFile local(localPath);
    if (!local.open(QIODevice::ReadOnly))
        return localReadFailure();

    quint32 flags = packets::OpenWrite | packets::OpenCreate;
    if (mode == UploadMode::Replace)
        flags |= packets::OpenTruncate;
    else if (mode == UploadMode::Append)
        flags |= packets::OpenAppend;
    QByteArray handle;
    result = openHandle(PacketType::Open, encoded, flags, handle);
    if (!result.ok())
        return result;

    // Where the first byte goes on the server, and where it comes from in the local file.
    qint64 remoteStart = 0;
    qint64 localStart = 0;
    if (mode == UploadMode::Resume || mode == UploadMode::Append) {
        qint64 serverSize = 0;
        if (mode == UploadMode::Append || resumeAt < 0) {
            result = fileSize(handle, serverSize);
            if (result.ok() && serverSize < 0)
                result = {550, QStringLiteral("550 Dateigröße vom Server nicht genannt")};
            if (!result.ok()) {
                if (!m_broken)
                    closeHandle(handle);
                return result;
            }
        }
        if (mode == UploadMode::Append) {
            remoteStart = serverSize;
        } else {
            remoteStart = resumeAt >= 0 ? resumeAt : serverSize;
            localStart = remoteStart;
        }
    }
    if (localStart > 0 && !local.seek(std::min(localStart, local.size()))) {
        closeHandle(handle);
        return localReadFailure();
    }

    QByteArray block;
    block.reserve(kLocalReadSize);
    qsizetype blockOffset = 0;     // the next byte of block to send
    qint64 nextLocal = localStart; // the local offset of block's first unsent byte
    bool localEnd = false;
    int inFlight = 0;
    QHash<quint32, qint64> lengths; // request id -> bytes it writes
    lengths.reserve(kMaxInFlight * 2);
    FtpResult failure;
    qint64 pauseMs = 0;
    m_sendBuffer.reserve(std::max<qsizetype>(m_sendBuffer.capacity(), (kBlockSize + 64) * kMaxInFlight));
    // Once the last WRITE is queued, the CLOSE follows it at once instead of a round trip later:
    // the server handles the requests of one handle in order, so it closes after the last write,
    // and a small file costs two round trips (OPEN, then WRITE and CLOSE) instead of three.
    quint32 closeId = 0;
    bool closeAnswered = false;
    FtpResult closed;

    while (true) {
        pauseMs = 0;
        // Fill the pipe: as many WRITEs as may be in flight, from the block read last.
        while (failure.ok() && inFlight < kMaxInFlight && !localEnd) {
            if (blockOffset == block.size()) {
                qint64 wanted = kLocalReadSize;
                if (m_limiter && m_limiter->enabled()) {
                    wanted = m_limiter->reserve(m_limiter->nowMs(), kLocalReadSize);
                    if (wanted == 0) {
                        pauseMs = m_limiter->pauseMs(m_limiter->nowMs());
                        break;
                    }
                }
                block.resize(wanted);
                const qint64 read = local.read(block.data(), wanted);
                if (m_limiter && m_limiter->enabled())
                    m_limiter->giveBack(wanted - std::max<qint64>(read, 0));
                if (read < 0) {
                    failure = localReadFailure();
                    break;
                }
                block.resize(read);
                blockOffset = 0;
                if (read == 0) {
                    localEnd = true;
                    break;
                }
            }
            const qint64 length = std::min<qint64>(kBlockSize, block.size() - blockOffset);
            const quint32 id = takeId();
            packets::appendWrite(m_sendBuffer, id, handle, quint64(remoteStart + (nextLocal - localStart)),
                                 block.constData() + blockOffset, quint32(length));
            lengths.insert(id, length);
            blockOffset += length;
            nextLocal += length;
            ++inFlight;
        }
        if (localEnd && failure.ok() && closeId == 0) {
            closeId = takeId();
            packets::appendStringRequest(m_sendBuffer, PacketType::Close, closeId, handle);
        }
        if (inFlight == 0 && (closeId == 0 || closeAnswered)) {
            if (!failure.ok() || localEnd)
                break;
            if (pauseMs > 0) {
                const FtpResult paused = pause(pauseMs);
                pauseMs = 0;
                if (!paused.ok())
                    return paused;
                continue;
            }
        }
        PacketView packet;
        result = nextReply(packet);
        if (!result.ok())
            return result;
        if (closeId != 0 && packet.id == closeId && !closeAnswered) {
            closeAnswered = true;
            closed = statusReply(packet);
            if (m_broken)
                return closed;
            continue;
        }
        const auto pending = lengths.constFind(packet.id);
        if (pending == lengths.constEnd())
            return malformed();
        const qint64 length = pending.value();
        lengths.erase(pending);
        --inFlight;
        const FtpResult written = statusReply(packet);
        if (m_broken)
            return written;
        if (!written.ok()) {
            if (failure.ok())
                failure = written;
            continue;
        }
        if (failure.ok()) {
            bytesMoved += length;
            reportProgress(bytesMoved, length);
        }
    }

    if (closeId == 0)
        closed = closeHandle(handle);
    if (!failure.ok())
        return failure;
    return closed;
}

FtpResult SftpChannel::download(const QString &remotePath, const QString &localPath, bool resume, qint64 resumeAt,
                                qint64 &bytesMoved)
{
    bytesMoved = 0;
    QByteArray encoded;
    FtpResult result = checkPath(remotePath, encoded);
    if (!result.ok())
        return result;

    // The server's file is opened first, so that a file it does not have leaves the local one
    // as it is.
    QByteArray handle;
    result = openHandle(PacketType::Open, encoded, packets::OpenRead, handle);
    if (!result.ok())
        return result;
    qint64 serverSize = -1;
    result = fileSize(handle, serverSize);
    if (m_broken)
        return result;

    QFile local(localPath);
    qint64 start = 0;
    bool opened = false;
    if (resume) {
        opened = local.open(QIODevice::ReadWrite);
        start = resumeAt >= 0 ? resumeAt : local.size();
        opened = opened && local.resize(start) && local.seek(start);
    } else {
        opened = local.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!opened) {
        closeHandle(handle);
        return localWriteFailure();
    }

    QHash<quint32, PendingBlock> pending;
    pending.reserve(kMaxInFlight * 2);
    QList<PendingBlock> gaps;  // the rest of short reads, asked for before anything new
    qint64 nextOffset = start;
    qint64 endOfFile = -1;     // the offset where the server said EOF
    qint64 highestEnd = start; // the end of the furthest byte received
    FtpResult failure;
    qint64 pauseMs = 0;
    const bool limited = m_limiter && m_limiter->enabled();

    while (true) {
        pauseMs = 0;
        while (failure.ok() && pending.size() < kMaxInFlight && (!gaps.isEmpty() || endOfFile < 0)) {
            PendingBlock block;
            if (!gaps.isEmpty()) {
                block = gaps.takeLast();
            } else if (serverSize < 0 || nextOffset < serverSize) {
                block = {nextOffset, serverSize < 0 ? kBlockSize : std::min(kBlockSize, serverSize - nextOffset)};
            } else if (nextOffset == serverSize || pending.isEmpty()) {
                // One read at the announced end to hear EOF; should the file have grown, it is
                // read on block by block.
                block = {nextOffset, kBlockSize};
            } else {
                break;
            }
            if (limited) {
                const qint64 allowed = m_limiter->reserve(m_limiter->nowMs(), block.length);
                if (allowed == 0) {
                    if (block.offset != nextOffset)
                        gaps.append(block);
                    pauseMs = m_limiter->pauseMs(m_limiter->nowMs());
                    break;
                }
                if (allowed < block.length && block.offset != nextOffset)
                    gaps.append({block.offset + allowed, block.length - allowed});
                block.length = allowed;
            }
            if (block.offset == nextOffset)
                nextOffset += block.length;
            const quint32 id = takeId();
            packets::appendRead(m_sendBuffer, id, handle, quint64(block.offset), quint32(block.length));
            pending.insert(id, block);
        }
        if (pending.isEmpty()) {
            if (!failure.ok() || (endOfFile >= 0 && gaps.isEmpty()))
                break;
            if (pauseMs > 0) {
                const FtpResult paused = pause(pauseMs);
                pauseMs = 0;
                if (!paused.ok())
                    return paused;
                continue;
            }
        }
        PacketView packet;
        result = nextReply(packet);
        if (!result.ok())
            return result;
        const auto found = pending.constFind(packet.id);
        if (found == pending.constEnd())
            return malformed();
        const PendingBlock block = found.value();
        pending.erase(found);

        if (packet.type == PacketType::Status) {
            packets::StatusReply status;
            if (!packets::readStatus(packet, status))
                return malformed();
            if (limited)
                m_limiter->giveBack(block.length);
            if (status.code == packets::StatusEof) {
                endOfFile = endOfFile < 0 ? block.offset : std::min(endOfFile, block.offset);
            } else if (failure.ok()) {
                failure = status.code == packets::StatusOk ? malformed() : statusResult(status);
                if (m_broken)
                    return failure;
            }
            continue;
        }
        const char *data = nullptr;
        qsizetype size = 0;
        if (!packets::readData(packet, data, size) || size > block.length || (size == 0 && block.length > 0))
            return malformed();
        if (limited)
            m_limiter->giveBack(block.length - size);
        if (!failure.ok())
            continue;
        if (size < block.length)
            gaps.append({block.offset + size, block.length - size});
        if ((local.pos() != block.offset && !local.seek(block.offset)) || local.write(data, size) != size) {
            failure = localWriteFailure();
            continue;
        }
        highestEnd = std::max(highestEnd, block.offset + size);
        bytesMoved += size;
        reportProgress(bytesMoved, size);
    }

    const FtpResult closed = closeHandle(handle);
    if (!failure.ok())
        return failure;
    if (!local.flush())
        return localWriteFailure();
    // Every byte below the end was asked for exactly once, so the count shows whether one is
    // missing; data beyond the end means the file changed while it was read.
    if (highestEnd > endOfFile || bytesMoved != endOfFile - start
        || (serverSize >= 0 && endOfFile != serverSize))
        return {ftp::kCodeFailure, QStringLiteral("426 Datei während der Übertragung verändert")};
    return closed;
}

} // namespace loftwing::sftp
