// The requests of FtpClient that use a data connection: put, resumed put, append, get, resumed
// get and the listings. The rest of the class is in ftpclient.cpp.
#include "core/ftp/ftpclient.h"

#include "core/ftp/bandwidthlimiter.h"
#include "core/ftp/ftpaddressparsers.h"
#include "core/ftp/ftpcontrolchannel.h"
#include "core/ftp/ftpdatachannel.h"
#include "core/ftp/ftpwait.h"
#include "core/base/textforms.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace loftwing::ftp {

namespace {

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
    return {kCodeFailure, QStringLiteral("426 %1: %2 (%3)").arg(what, file.fileName(), file.errorString())};
}

} // namespace

FtpResult FtpClient::openDataChannel(FtpDataChannel &channel, bool &passive)
{
    passive = m_settings.passive || m_settings.connectionType != ConnectionType::ftpDirect;
    if (passive) {
        const bool extended = !viaSocks() && !isIpv4(m_peerAddress);
        FtpReply reply;
        FtpResult result = exchange(extended ? QStringLiteral("EPSV") : QStringLiteral("PASV"), reply);
        if (!result.ok())
            return result;
        if (reply.code != (extended ? 229 : 227))
            return {reply.code, reply.text()};
        quint16 port = 0;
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
        debug(QStringLiteral("Datenverbindung zu Port %1").arg(port));
        return channel.connectPassive(dataRoute(), port);
    }
    const QHostAddress local = m_control->socket().localAddress();
    FtpResult result = channel.listen(local, m_settings.dataPortRangeStart, m_settings.dataPortRangeEnd);
    if (!result.ok())
        return result;
    const quint16 port = channel.listeningPort();
    debug(QStringLiteral("Warte auf Datenverbindung an %1 Port %2").arg(local.toString()).arg(port));
    if (isIpv4(local))
        return commandStep(QStringLiteral("PORT ") + portArgument(local, port), [](int code) { return code >= 200 && code < 300; });
    return commandStep(QStringLiteral("EPRT ") + extendedPortArgument(local, port), [](int code) { return code >= 200 && code < 300; });
}

FtpResult FtpClient::confirmDownloadedSize(qint64 bytesOnDisk)
{
    const FtpResult unconfirmed{kCodeFailure, QStringLiteral("426 TLS-Datenverbindung ohne ordentlichen Abschluss "
                                                             "beendet, Vollständigkeit nicht bestätigt")};
    FtpReply reply;
    const FtpResult result = exchange(QStringLiteral("SIZE ") + m_settings.hostFileName, reply);
    if (!result.ok())
        return result;
    if (reply.code != 213)
        return unconfirmed;
    const qint64 size = parseSizeReply(reply.lines.first());
    if (size != bytesOnDisk)
        return {kCodeFailure, QStringLiteral("426 Übertragung unvollständig: %1 von %2 Bytes").arg(bytesOnDisk).arg(size)};
    return FtpResult::success();
}

void FtpClient::reportTransfer(TransferKind kind, qint64 bytes, qint64 elapsedMs)
{
    const bool sent = kind == TransferKind::Store || kind == TransferKind::StoreResumed || kind == TransferKind::Append;
    const qint64 rate = bytes * 1000 / std::max<qint64>(elapsedMs, 1);
    showStatus(QStringLiteral("%1 Bytes %2  (%3/Sekunde)")
                   .arg(textforms::sizeText(static_cast<quint64>(bytes)),
                        sent ? QStringLiteral("gesendet") : QStringLiteral("empfangen"),
                        textforms::sizeWithUnit(rate)));
}

FtpResult FtpClient::doTransfer(TransferKind kind)
{
    FtpResult result = requireConnection();
    if (!result.ok())
        return result;
    const bool upload = kind == TransferKind::Store || kind == TransferKind::StoreResumed || kind == TransferKind::Append;
    const bool listing = kind == TransferKind::List || kind == TransferKind::ListAll;
    const QString remote = m_settings.hostFileName;
    const QString local = m_settings.localFileName;
    result = checkArgument(remote);
    if (!result.ok())
        return result;
    if (!listing && (remote.isEmpty() || local.isEmpty()))
        return {kCodeBadArgument, QStringLiteral("501 Dateiname fehlt")};
    m_transferBytes = 0;
    if (listing)
        m_listing.clear();
    if (m_control->socket().isEncrypted() && !m_dataProtected) {
        // File contents never travel in clear over a protected session.
        result = doProtection();
        if (!result.ok())
            return result;
    }

    // Where a resumed transfer starts.
    qint64 offset = -1;
    if (kind == TransferKind::StoreResumed) {
        offset = m_settings.resumeAt;
        if (offset < 0) {
            result = doSize();
            if (result.code == kCodeAborted || result.code == kCodeTimedOut)
                return result;
            offset = result.ok() ? m_sizeResult : 0;
        }
    } else if (kind == TransferKind::RetrieveResumed) {
        offset = m_settings.resumeAt >= 0 ? m_settings.resumeAt : QFileInfo(local).size();
    }

    QFile file(local);
    qint64 localSize = 0;
    if (upload) {
        if (!file.open(QIODevice::ReadOnly))
            return localFailure(QStringLiteral("Lokale Datei nicht lesbar"), file);
        localSize = file.size();
        if (offset > localSize)
            return {kCodeFailure, QStringLiteral("426 Die Datei auf dem Server ist größer als die lokale Datei")};
        if (offset > 0 && !file.seek(offset))
            return localFailure(QStringLiteral("Lokale Datei nicht lesbar"), file);
    } else if (!listing && QFileInfo(local).isSymLink()) {
        return {kCodeFailure, QStringLiteral("426 Lokales Ziel ist ein symbolischer Link: %1").arg(local)};
    }

    FtpDataChannel channel(*m_control, *m_wait, m_dataProtected);
    bool passive = true;
    result = openDataChannel(channel, passive);
    if (!result.ok())
        return result;
    if (offset >= 0) {
        result = commandStep(QStringLiteral("REST %1").arg(offset), [](int code) { return code == 350; });
        if (!result.ok())
            return result;
    }
    QString command;
    switch (kind) {
    case TransferKind::Store:
    case TransferKind::StoreResumed:
        command = QStringLiteral("STOR ");
        break;
    case TransferKind::Append:
        command = QStringLiteral("APPE ");
        break;
    case TransferKind::Retrieve:
    case TransferKind::RetrieveResumed:
        command = QStringLiteral("RETR ");
        break;
    case TransferKind::List:
        command = QStringLiteral("LIST ");
        break;
    case TransferKind::ListAll:
        command = QStringLiteral("LIST -a ");
        break;
    }
    command = (command + remote).trimmed();
    result = m_control->send(command, *m_wait);
    if (!result.ok())
        return result;

    setState(FtpState::Transferring);
    // Data moves only after the server's preliminary reply: TLS must not begin before the server
    // has taken the command, proxies and SOCKS servers may open their side only then, and when
    // listening the server connects around that time anyway.
    FtpReply start;
    result = channel.awaitStart(start, m_peerAddress);
    noteReply(start);
    if (!result.ok())
        return result;
    const qint64 announced = offset < 0 ? parseAnnouncedSize(start.lastLine()) : -1;

    if (!upload && !listing) {
        // The local file is touched only once the server has agreed to send.
        const bool opened = offset > 0 ? file.open(QIODevice::ReadWrite) && file.resize(offset) && file.seek(offset)
                                       : file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!opened)
            result = localFailure(QStringLiteral("Lokale Datei nicht schreibbar"), file);
    }
    if (result.ok() && m_dataProtected)
        result = channel.startTls(m_control->socket().sslConfiguration(), verifyName(), m_certificateFingerprint);

    QElapsedTimer clock;
    clock.start();
    qint64 progressPending = 0;
    qint64 lastProgress = 0;
    const auto countBytes = [&](qint64 bytes) {
        m_transferBytes += bytes;
        (upload ? m_totalSent : m_totalReceived) += bytes;
        progressPending += bytes;
        if (clock.elapsed() - lastProgress >= kProgressIntervalMs) {
            lastProgress = clock.elapsed();
            const qint64 current = progressPending;
            progressPending = 0;
            emit progress(m_transferBytes, current);
        }
    };
    BandwidthLimiter limiter(m_settings.bandwidthControl ? m_settings.bandwidthLimit : 0, m_settings.bandwidthSampling);
    if (result.ok()) {
        if (upload) {
            result = channel.upload(file, limiter, countBytes);
        } else if (listing) {
            result = channel.download(
                [this](const char *data, qint64 size) {
                    if (m_listing.size() + size > kMaxListingBytes)
                        return false;
                    m_listing.append(data, size);
                    return true;
                },
                limiter, countBytes);
        } else {
            result = channel.download([&file](const char *data, qint64 size) { return file.write(data, size) == size; },
                                      limiter, countBytes);
        }
    }
    if (progressPending > 0)
        emit progress(m_transferBytes, progressPending);
    if (file.isOpen() && !upload && !file.flush() && result.ok())
        result = localFailure(QStringLiteral("Lokale Datei nicht schreibbar"), file);
    file.close();
    if (result.code == kCodeAborted || result.code == kCodeTimedOut)
        return result;

    // The final reply; after a failure on our side it keeps the conversation in step.
    std::optional<FtpReply> early = channel.takeEarlyReply();
    if (!result.ok())
        channel.abort();
    FtpReply final;
    if (early && !early->isPreliminary()) {
        final = *early;
    } else {
        do {
            const FtpResult read = m_control->readReply(final, *m_wait);
            if (!read.ok())
                return result.ok() ? read : result;
        } while (final.isPreliminary()); // the 150 of an upload that did not wait for it
    }
    noteReply(final);
    if (!final.isPositive())
        return {final.code, final.text()};
    if (!result.ok())
        return result;

    const qint64 expected = upload ? localSize - std::max<qint64>(offset, 0) : announced;
    if (expected >= 0 && m_transferBytes != expected)
        return {kCodeFailure, QStringLiteral("426 Übertragung unvollständig: %1 von %2 Bytes").arg(m_transferBytes).arg(expected)};
    if (!channel.endedCleanly() && expected < 0) {
        // The TLS stream ended without close_notify, so its end may have been cut off. A file
        // counts as complete when the server names the size that arrived; a listing has no
        // size to check.
        if (listing)
            return {kCodeFailure, QStringLiteral("426 TLS-Datenverbindung ohne ordentlichen Abschluss beendet")};
        result = confirmDownloadedSize(std::max<qint64>(offset, 0) + m_transferBytes);
        if (!result.ok())
            return result;
    }
    if (listing && m_settings.displayFileFlag) {
        for (const QByteArray &line : m_listing.split('\n')) {
            const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
            if (!trimmed.isEmpty())
                emit display(escapeControlCharacters(decodeReplyLine(trimmed)));
        }
    }
    reportTransfer(kind, m_transferBytes, clock.elapsed());
    return FtpResult::success();
}

} // namespace loftwing::ftp
