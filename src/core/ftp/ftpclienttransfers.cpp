// FtpClient: the requests that move a file over a data connection (store, retrieve), and the
// steps of a data transfer that the listing shares: prepare, open the data connection, send the
// command, move the data, await the final reply, confirm completeness.
#include "core/ftp/ftpclient.h"

#include "core/base/textforms.h"
#include "core/ftp/bandwidthlimiter.h"
#include "core/ftp/ftpaddressparsers.h"
#include "core/ftp/ftpcontrolchannel.h"
#include "core/ftp/ftpdatachannel.h"
#include "core/ftp/ftptransfer.h"
#include "core/ftp/ftpwait.h"

#include <QFileInfo>

#include <algorithm>

namespace loftwing::ftp {

namespace {

using Kind = FtpTransfer::Kind;

// How long the final reply of a transfer may take after the data connection failed or was reset
// (never longer than the timeout).
int finalReplyGraceMs(const FtpWait &wait)
{
    constexpr int kGraceMs = 5000;
    return std::min(kGraceMs, wait.timeoutMs());
}

// The most a listing may hold in memory.
constexpr qint64 kMaxListingBytes = 256LL * 1024 * 1024;
// Progress signals come at most this often; the bytes in between are added up.
constexpr qint64 kProgressIntervalMs = 20;

bool isIpv4(const QHostAddress &address)
{
    bool ipv4 = false;
    address.toIPv4Address(&ipv4);
    return ipv4;
}

FtpResult localFailure(const QString &what, const QFile &file)
{
    return FtpResult::permanentFailure(kCodeFailure,
                                       QStringLiteral("426 %1: %2 (%3)").arg(what, file.fileName(), file.errorString()));
}

QString commandWord(Kind kind)
{
    switch (kind) {
    case Kind::Store:
    case Kind::StoreResumed:
        return QStringLiteral("STOR ");
    case Kind::Append:
        return QStringLiteral("APPE ");
    case Kind::Retrieve:
    case Kind::RetrieveResumed:
        return QStringLiteral("RETR ");
    case Kind::List:
        return QStringLiteral("LIST ");
    case Kind::ListAll:
        return QStringLiteral("LIST -a ");
    case Kind::MachineList:
        return QStringLiteral("MLSD ");
    }
    return {};
}

// An upload's source, opened and placed at the resume offset before anything is sent.
FtpResult openSource(FtpTransfer &transfer)
{
    if (!transfer.isUpload()) {
        if (!transfer.isListing() && QFileInfo(transfer.localPath).isSymLink())
            return FtpResult::permanentFailure(
                kCodeFailure, QStringLiteral("426 Lokales Ziel ist ein symbolischer Link: %1").arg(transfer.localPath));
        return FtpResult::success();
    }
    QFile &file = transfer.file;
    if (!file.open(QIODevice::ReadOnly))
        return localFailure(QStringLiteral("Lokale Datei nicht lesbar"), file);
    transfer.localSize = file.size();
    if (transfer.offset > transfer.localSize)
        return FtpResult::permanentFailure(
            kCodeFailure, QStringLiteral("426 Die Datei auf dem Server ist größer als die lokale Datei"));
    if (transfer.offset > 0 && !file.seek(transfer.offset))
        return localFailure(QStringLiteral("Lokale Datei nicht lesbar"), file);
    return FtpResult::success();
}

// A download's target: touched only once the server has agreed to send.
FtpResult openTarget(FtpTransfer &transfer)
{
    if (transfer.isUpload() || transfer.isListing())
        return FtpResult::success();
    QFile &file = transfer.file;
    const qint64 offset = transfer.offset;
    const bool opened = offset > 0 ? file.open(QIODevice::ReadWrite) && file.resize(offset) && file.seek(offset)
                                   : file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    return opened ? FtpResult::success() : localFailure(QStringLiteral("Lokale Datei nicht schreibbar"), file);
}

} // namespace

TransferResult FtpClient::store(const QString &remotePath, const QString &localPath, const StoreOptions &options)
{
    Kind kind = Kind::Store;
    FtpRequest request = FtpRequest::Put;
    if (options.mode == StoreOptions::Mode::Resume) {
        kind = Kind::StoreResumed;
        request = FtpRequest::RestPut;
    } else if (options.mode == StoreOptions::Mode::Append) {
        kind = Kind::Append;
        request = FtpRequest::Append;
    }
    FtpTransfer transfer(kind, remotePath, localPath);
    transfer.resumeAt = options.resumeAt;
    return runTransfer(request, transfer);
}

TransferResult FtpClient::retrieve(const QString &remotePath, const QString &localPath, const RetrieveOptions &options)
{
    FtpTransfer transfer(options.resume ? Kind::RetrieveResumed : Kind::Retrieve, remotePath, localPath);
    transfer.resumeAt = options.resumeAt;
    return runTransfer(options.resume ? FtpRequest::RestGet : FtpRequest::Get, transfer);
}

TransferResult FtpClient::runTransfer(FtpRequest request, FtpTransfer &transfer)
{
    TransferResult result;
    runRequest(request, result, [this, &transfer] { return doTransfer(transfer); });
    result.bytes = transfer.bytes;
    return result;
}

FtpResult FtpClient::doTransfer(FtpTransfer &transfer)
{
    FtpResult result = prepareTransfer(transfer);
    if (!result.ok())
        return result;
    FtpDataChannel channel(*m_control, *m_wait, m_dataProtected);
    result = sendTransferCommand(transfer, channel);
    if (!result.ok())
        return result;
    result = moveData(transfer, channel);
    if (result.code == kCodeAborted || result.code == kCodeTimedOut)
        return result;
    result = awaitFinalReply(channel, result);
    if (!result.ok())
        return result;
    return confirmTransfer(transfer, channel);
}

FtpResult FtpClient::prepareTransfer(FtpTransfer &transfer)
{
    FtpResult result = requireConnection();
    if (result.ok())
        result = checkArgument(transfer.remotePath);
    if (!result.ok())
        return result;
    if (!transfer.isListing() && (transfer.remotePath.isEmpty() || transfer.localPath.isEmpty()))
        return {kCodeBadArgument, QStringLiteral("501 Dateiname fehlt")};
    if (m_control->isEncrypted() && !m_dataProtected) {
        // File contents never travel in clear over a protected session.
        result = doProtection();
        if (!result.ok())
            return result;
    }
    result = findResumeOffset(transfer);
    if (!result.ok())
        return result;
    return openSource(transfer);
}

FtpResult FtpClient::findResumeOffset(FtpTransfer &transfer)
{
    if (transfer.kind == Kind::RetrieveResumed) {
        transfer.offset = transfer.resumeAt >= 0 ? transfer.resumeAt : QFileInfo(transfer.localPath).size();
        return FtpResult::success();
    }
    if (transfer.kind != Kind::StoreResumed)
        return FtpResult::success();
    transfer.offset = transfer.resumeAt;
    if (transfer.offset >= 0)
        return FtpResult::success();
    qint64 size = -1;
    const FtpResult result = doSize(transfer.remotePath, size);
    if (result.code == kCodeAborted || result.code == kCodeTimedOut)
        return result;
    // A file the server does not know starts at 0.
    transfer.offset = result.ok() ? size : 0;
    return FtpResult::success();
}

bool FtpClient::usesPassiveMode() const
{
    return m_settings.passive || m_settings.connectionType != ConnectionType::Direct;
}

FtpResult FtpClient::requestPassivePort(quint16 &port)
{
    const bool extended = !viaSocks() && !isIpv4(m_peerAddress);
    FtpReply reply;
    FtpResult result = exchange(extended ? QStringLiteral("EPSV") : QStringLiteral("PASV"), reply);
    if (!result.ok())
        return result;
    if (reply.code != (extended ? 229 : 227))
        return {reply.code, reply.text()};
    port = 0;
    if (extended) {
        port = parseExtendedPassiveReply(reply.lines.first()).value_or(0);
    } else if (const std::optional<PassiveAddress> address = parsePassiveReply(reply.lines.first())) {
        port = address->port;
        if (!viaSocks() && !address->address.isEqual(m_peerAddress, QHostAddress::TolerantConversion))
            debug(QStringLiteral("PASV nennt %1, die Datenverbindung geht an %2")
                      .arg(address->address.toString(), m_peerAddress.toString()));
    }
    if (port == 0)
        return {kCodeFailure, QStringLiteral("426 Antwort auf PASV/EPSV nicht lesbar")};
    if (m_debugEnabled)
        debug(QStringLiteral("Datenverbindung zu Port %1").arg(port));
    return FtpResult::success();
}

FtpResult FtpClient::openDataChannel(FtpDataChannel &channel)
{
    if (usesPassiveMode()) {
        quint16 port = 0;
        const FtpResult result = requestPassivePort(port);
        return result.ok() ? channel.connectPassive(dataRoute(), port) : result;
    }
    const QHostAddress local = m_control->socket().localAddress();
    FtpResult result = channel.listen(local, m_settings.dataPortRangeStart, m_settings.dataPortRangeEnd);
    if (!result.ok())
        return result;
    const quint16 port = channel.listeningPort();
    if (m_debugEnabled)
        debug(QStringLiteral("Warte auf Datenverbindung an %1 Port %2").arg(local.toString()).arg(port));
    if (isIpv4(local))
        return commandStep(QStringLiteral("PORT ") + portArgument(local, port), isPositiveCode);
    return commandStep(QStringLiteral("EPRT ") + extendedPortArgument(local, port), isPositiveCode);
}

FtpResult FtpClient::sendTransferCommand(FtpTransfer &transfer, FtpDataChannel &channel)
{
    // A plain upload on a direct connection sends its data as soon as the data connection is up
    // (a large file only its first part, see FtpDataChannel::kEarlyUploadBytes): the server
    // reads it once it has taken the command, and its preliminary reply, or a refusal, is read
    // while the data moves. That saves the round trip of waiting for the 150.
    // Everything else waits for that reply first: TLS must not begin before the server has taken
    // the command, and a relay in between (the FTP proxy, a SOCKS server) may not pass data on
    // before the server takes it: through microsocks an upload that did not wait stalled now and
    // then.
    const bool replyFirst =
        !transfer.isUpload() || m_dataProtected || m_settings.connectionType != ConnectionType::Direct;
    // Such an upload in passive mode sends its command before it connects, so that the command
    // is at the server before any of the data: a server may take data arriving on a connection it
    // has no command for as a connection given up (pyftpdlib closes it unread, then waits for
    // another one that never comes).
    const bool commandFirst = !replyFirst && usesPassiveMode();
    quint16 passivePort = 0;
    FtpResult result = commandFirst ? requestPassivePort(passivePort) : openDataChannel(channel);
    if (!result.ok())
        return result;
    if (transfer.offset >= 0) {
        result = commandStep(QStringLiteral("REST %1").arg(transfer.offset), [](int code) { return code == 350; });
        if (!result.ok())
            return result;
    }
    result = m_control->send((commandWord(transfer.kind) + transfer.remotePath).trimmed(), *m_wait);
    if (!result.ok())
        return result;

    setState(FtpState::Transferring);
    if (commandFirst) {
        result = channel.connectPassive(dataRoute(), passivePort);
        if (!result.ok())
            return refusalOrOutOfStep(result);
    }
    FtpReply start;
    result = channel.awaitStart(start, m_peerAddress, replyFirst);
    if (start.code != 0)
        noteReply(start);
    if (!result.ok())
        return result;
    transfer.announced = transfer.offset < 0 ? parseAnnouncedSize(start.lastLine()) : -1;
    return result;
}

FtpResult FtpClient::refusalOrOutOfStep(const FtpResult &connectFailure)
{
    // The command went out before the data connection failed. A server that refused the command
    // may have closed its port already: its refusal is the answer, and the session stays in step.
    // Anything else leaves a reply open that would be taken for the next command's.
    FtpReply reply;
    if (m_control->readReply(reply, *m_wait, finalReplyGraceMs(*m_wait)).ok()) {
        noteReply(reply);
        if (!reply.isPositive() && !reply.isPreliminary())
            return {reply.code, reply.text()};
    }
    m_outOfStep = true;
    return connectFailure;
}

FtpResult FtpClient::moveData(FtpTransfer &transfer, FtpDataChannel &channel)
{
    FtpResult result = openTarget(transfer);
    if (result.ok() && m_dataProtected) {
        result = channel.startTls(m_control->tlsSocket()->sslConfiguration(), verifyName(), m_certificateFingerprint);
        if (result.ok())
            emit sslHandshakeDone();
    }

    transfer.clock.start();
    qint64 progressPending = 0;
    qint64 lastProgress = 0;
    qint64 &sessionTotal = transfer.isUpload() ? m_totalSent : m_totalReceived;
    const auto countBytes = [&](qint64 bytes) {
        transfer.bytes += bytes;
        sessionTotal += bytes;
        progressPending += bytes;
        if (transfer.clock.elapsed() - lastProgress >= kProgressIntervalMs) {
            lastProgress = transfer.clock.elapsed();
            const qint64 current = progressPending;
            progressPending = 0;
            emit progress(transfer.bytes, current);
        }
    };
    if (result.ok())
        result = streamData(transfer, channel, countBytes);
    if (progressPending > 0)
        emit progress(transfer.bytes, progressPending);
    QFile &file = transfer.file;
    if (file.isOpen() && !transfer.isUpload() && !file.flush() && result.ok())
        result = localFailure(QStringLiteral("Lokale Datei nicht schreibbar"), file);
    file.close();
    return result;
}

FtpResult FtpClient::streamData(FtpTransfer &transfer, FtpDataChannel &channel,
                                const std::function<void(qint64)> &countBytes)
{
    BandwidthLimiter &limiter = *m_bandwidth;
    limiter.configure(m_settings.bandwidthControl ? m_settings.bandwidthLimit : 0, m_settings.bandwidthSampling);
    if (transfer.isUpload())
        return channel.upload(transfer.file, limiter, countBytes);
    if (transfer.isListing()) {
        QByteArray &listing = *transfer.listing;
        const auto collect = [&listing](const char *data, qint64 size) {
            if (listing.size() + size > kMaxListingBytes)
                return false;
            listing.append(data, size);
            return true;
        };
        return channel.download(collect, limiter, countBytes);
    }
    QFile &file = transfer.file;
    return channel.download([&file](const char *data, qint64 size) { return file.write(data, size) == size; },
                            limiter, countBytes);
}

FtpResult FtpClient::awaitFinalReply(FtpDataChannel &channel, const FtpResult &moved)
{
    // The final reply; after a failure on our side it keeps the conversation in step.
    std::optional<FtpReply> early = channel.takeEarlyReply();
    if (!moved.ok())
        channel.abort();
    FtpReply final;
    if (early && !early->isPreliminary()) {
        final = *early;
    } else {
        // After a failed transfer, or one whose connection the server reset, a server that is
        // going to answer does so at once. One that stays silent may have dropped the data unread
        // and wait for another data connection: the file fails, and the session, out of step,
        // ends, instead of waiting the whole timeout.
        const int limitMs = !moved.ok() || channel.resetByPeer() ? finalReplyGraceMs(*m_wait) : 0;
        do {
            const FtpResult read = m_control->readReply(final, *m_wait, limitMs);
            if (!read.ok()) {
                m_outOfStep = true;
                if (!moved.ok())
                    return moved;
                return limitMs > 0 && read.code == kCodeTimedOut
                           ? FtpResult{kCodeFailure,
                                       QStringLiteral("426 Datenverbindung vom Server zurückgesetzt, keine Antwort")}
                           : read;
            }
        } while (final.isPreliminary()); // the 150 of an upload that did not wait for it
    }
    noteReply(final);
    if (!final.isPositive())
        return {final.code, final.text()};
    return moved;
}

FtpResult FtpClient::confirmTransfer(FtpTransfer &transfer, const FtpDataChannel &channel)
{
    const qint64 start = std::max<qint64>(transfer.offset, 0);
    const qint64 expected = transfer.isUpload() ? transfer.localSize - start : transfer.announced;
    if (expected >= 0 && transfer.bytes != expected)
        return {kCodeFailure,
                QStringLiteral("426 Übertragung unvollständig: %1 von %2 Bytes").arg(transfer.bytes).arg(expected)};
    if (!channel.endedCleanly() && expected < 0) {
        // The TLS stream ended without close_notify, so its end may have been cut off. A file
        // counts as complete when the server names the size that arrived; a listing has no
        // size to check.
        if (transfer.isListing())
            return {kCodeFailure, QStringLiteral("426 TLS-Datenverbindung ohne ordentlichen Abschluss beendet")};
        const FtpResult result = confirmDownloadedSize(transfer.remotePath, start + transfer.bytes);
        if (!result.ok())
            return result;
    }
    if (transfer.isListing() && transfer.showLines)
        showListing(*transfer.listing);
    reportTransfer(transfer);
    return FtpResult::success();
}

FtpResult FtpClient::confirmDownloadedSize(const QString &remotePath, qint64 bytesOnDisk)
{
    const FtpResult unconfirmed{kCodeFailure, QStringLiteral("426 TLS-Datenverbindung ohne ordentlichen Abschluss "
                                                             "beendet, Vollständigkeit nicht bestätigt")};
    FtpReply reply;
    const FtpResult result = exchange(QStringLiteral("SIZE ") + remotePath, reply);
    if (!result.ok())
        return result;
    if (reply.code != 213)
        return unconfirmed;
    const qint64 size = parseSizeReply(reply.lines.first());
    if (size != bytesOnDisk)
        return {kCodeFailure, QStringLiteral("426 Übertragung unvollständig: %1 von %2 Bytes").arg(bytesOnDisk).arg(size)};
    return FtpResult::success();
}

void FtpClient::reportTransfer(const FtpTransfer &transfer)
{
    const qint64 rate = transfer.bytes * 1000 / std::max<qint64>(transfer.clock.elapsed(), 1);
    showStatus(QStringLiteral("%1 %2  (%3/Sekunde)")
                   .arg(textforms::sizeText(static_cast<quint64>(transfer.bytes)),
                        transfer.isUpload() ? QStringLiteral("gesendet") : QStringLiteral("empfangen"),
                        textforms::sizeWithUnit(rate)));
}

} // namespace loftwing::ftp
