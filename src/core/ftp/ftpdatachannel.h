#pragma once

#include "core/ftp/bandwidthlimiter.h"
#include "core/ftp/ftpreplyparser.h"
#include "core/ftp/ftptypes.h"
#include "core/ftp/ftpwait.h"
#include "core/ftp/socksconnector.h"

#include <QByteArray>
#include <QHostAddress>
#include <QSslConfiguration>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;
class QIODevice;

namespace loftwing::ftp {

class FtpControlChannel;
class DataListener;

// Where passive data connections go: the control connection's peer, directly or through the
// same SOCKS server (which then connects on to the server's host name).
struct DataRoute
{
    QList<QHostAddress> addresses; // the control peer, or the SOCKS server
    bool throughSocks = false;
    SocksSettings socks;
    quint16 socksPort = 0;
    QString targetHost; // the server's name, for the SOCKS server
};

// One data connection of one transfer: set up passively (we connect) or actively (the server
// connects to our listening port), TLS on it after the transfer command, and the streaming of a
// file or listing in chunks with bandwidth control and progress. While data moves it watches the
// control connection: a negative reply ends the transfer at once.
class FtpDataChannel
{
public:
    static constexpr qint64 kDownloadChunkSize = 256 * 1024;
    // Uploads go out in smaller pieces: 64 KiB is what common servers read at once, and on a
    // fast link larger sends made the server take the data measurably slower (about 10 % on
    // 32 MiB files to vsftpd over loopback).
    static constexpr qint64 kUploadChunkSize = 64 * 1024;
    // A plain upload sends this much before the server has answered its command; the rest waits
    // for that answer. A small file so needs no round trip of its own, and a large one is not
    // pushed at a server that has not taken the connection yet: vsftpd took 32 MiB files about
    // 10 % slower when all of the data came early.
    static constexpr qint64 kEarlyUploadBytes = kUploadChunkSize;
    using Progress = std::function<void(qint64 bytes)>;
    using Sink = std::function<bool(const char *data, qint64 size)>;

    FtpDataChannel(FtpControlChannel &control, FtpWait &wait, bool useTls);
    ~FtpDataChannel();
    FtpDataChannel(const FtpDataChannel &) = delete;
    FtpDataChannel &operator=(const FtpDataChannel &) = delete;

    FtpResult connectPassive(const DataRoute &route, quint16 port);
    // Listens on the control connection's local address, on the first free port of the range
    // (0 and 0: any port).
    FtpResult listen(const QHostAddress &localAddress, quint16 firstPort, quint16 lastPort);
    quint16 listeningPort() const;

    // After the transfer command: waits for the data connection (listening: the server's
    // connection from `serverAddress`) and, with `replyFirst`, for the command's preliminary
    // reply. A negative reply that has come is the result; without `replyFirst`, `reply` stays
    // empty unless one has come already.
    FtpResult awaitStart(FtpReply &reply, const QHostAddress &serverAddress, bool replyFirst = true);
    // The TLS handshake; the server must show the control connection's certificate.
    FtpResult startTls(const QSslConfiguration &configuration, const QString &peerName,
                       const QString &expectedFingerprint);

    FtpResult upload(QIODevice &source, BandwidthLimiter &limiter, const Progress &progress);
    FtpResult download(const Sink &sink, BandwidthLimiter &limiter, const Progress &progress);

    // True when the stream ended with a proper close (for TLS: the peer's close_notify).
    bool endedCleanly() const { return m_endedCleanly; }
    // True when the server reset the connection of an upload: it may have dropped the data
    // unread.
    bool resetByPeer() const { return m_resetByPeer; }
    // A reply that came on the control connection while data moved (the final one, usually).
    std::optional<FtpReply> takeEarlyReply();
    void abort();

private:
    bool createSocket(qintptr descriptor);
    // Takes a reply that came on the control connection, at most every kControlCheckMs unless
    // `now`.
    FtpResult watchControl(bool now = false);
    FtpResult pauseForBandwidth(qint64 pauseMs);
    // Waits until the server has answered the transfer command (its preliminary reply, or an
    // early final one).
    FtpResult awaitCommandTaken();
    FtpResult uploadPlain(QIODevice &source, BandwidthLimiter &limiter, const Progress &progress);
    FtpResult finishUpload();

    FtpControlChannel &m_control;
    FtpWait &m_wait;
    bool m_useTls = false;
    std::unique_ptr<QTcpSocket> m_socket;
    std::unique_ptr<DataListener> m_listener;
    std::optional<FtpReply> m_earlyReply;
    bool m_commandTaken = false; // the server has answered the transfer command
    QByteArray m_buffer;
    qint64 m_lastControlCheck = 0;
    bool m_endedCleanly = false;
    bool m_resetByPeer = false;
    bool m_peerClosed = false;
    bool m_closeNotifyReceived = false;
};

} // namespace loftwing::ftp
