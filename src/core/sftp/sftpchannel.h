#pragma once

#include "core/ftp/ftptypes.h"
#include "core/ftp/waitcontext.h"
#include "core/sftp/sftppackets.h"
#include "core/sftp/sftptransport.h"

#include <QElapsedTimer>
#include <QHash>

#include <functional>
#include <memory>

namespace loftwing::ftp {
class BandwidthLimiter;
}

namespace loftwing::sftp {

// An SFTP (version 3) conversation on a byte stream: one blocking call per request, and
// pipelined uploads and downloads. Every wait runs in slices of ftp::kWaitSliceMs, calls the
// wait hook between them and ends with 427 when the abort flag is set and with 428 when nothing
// moved for the timeout. Once the stream broke or a reply could not be read, every call fails.
class SftpChannel
{
public:
    explicit SftpChannel(SftpTransport &transport);
    ~SftpChannel();

    void setWaitContext(const ftp::WaitContext &context);
    void setBandwidthLimiter(std::shared_ptr<ftp::BandwidthLimiter> limiter);
    // Called while data moves: bytes of this transfer so far, bytes since the last call.
    void setProgress(std::function<void(qint64 done, qint64 delta)> progress);

    // INIT 3, then VERSION; remembers the extensions the server offers.
    ftp::FtpResult start();
    bool offers(const QByteArray &extension) const;

    ftp::FtpResult realPath(const QString &path, QString &resolved);
    ftp::FtpResult stat(const QString &path, SftpAttributes &attributes);   // follows links
    ftp::FtpResult lstat(const QString &path, SftpAttributes &attributes);
    // OPENDIR, READDIR until EOF, CLOSE; "." and ".." are left out.
    ftp::FtpResult readFolder(const QString &path, QList<SftpNameEntry> &entries);
    ftp::FtpResult readLink(const QString &path, QString &target);
    ftp::FtpResult makeFolder(const QString &path);
    ftp::FtpResult removeFolder(const QString &path);
    ftp::FtpResult removeFile(const QString &path);
    // replace: an existing target is replaced (posix-rename@openssh.com where offered; plain
    // RENAME otherwise, which OpenSSH refuses for an existing target).
    ftp::FtpResult rename(const QString &from, const QString &to, bool replace);
    ftp::FtpResult setPermissions(const QString &path, quint32 mode);
    ftp::FtpResult setModificationTime(const QString &path, qint64 seconds);

    enum class UploadMode { Replace, Resume, Append };
    // Replace: the server's file is created or emptied. Resume: continues at resumeAt (negative:
    // at the server file's present size), reading the local file from there. Append: the whole
    // local file goes after the server file's end. Success only when every WRITE and the CLOSE
    // succeeded; bytesMoved counts the bytes the server confirmed, also on failure.
    ftp::FtpResult upload(const QString &remotePath, const QString &localPath, UploadMode mode, qint64 resumeAt,
                          qint64 &bytesMoved);
    // Writes the server's file to localPath: emptied first, or with resume cut to resumeAt
    // (negative: its present size) and continued there. Success only when the reading ended
    // at the end of the file and, where the server told the size, at that size.
    ftp::FtpResult download(const QString &remotePath, const QString &localPath, bool resume, qint64 resumeAt,
                            qint64 &bytesMoved);

    qint64 totalSent() const { return m_totalSent; }
    qint64 totalReceived() const { return m_totalReceived; }
    // The stream broke or went out of step: nothing more can be asked.
    bool isBroken() const { return m_broken; }

private:
    struct PendingBlock
    {
        qint64 offset = 0;
        qint64 length = 0;
    };

    quint32 takeId() { return m_nextId++; }
    ftp::FtpResult checkPath(const QString &path, QByteArray &encoded) const;
    ftp::FtpResult brokenResult() const;

    // Sends what is queued and reads what arrived; progressed tells whether a byte moved.
    ftp::FtpResult moveBytes(bool &progressed);
    // Moves bytes until the next whole reply has arrived; it stays valid until the next call.
    ftp::FtpResult nextReply(packets::PacketView &packet);
    // Like nextReply, for a request that is alone in flight: another id breaks the channel.
    ftp::FtpResult replyTo(quint32 id, packets::PacketView &packet);
    // Sleeps for a band-limit pause, slice by slice.
    ftp::FtpResult pause(qint64 milliseconds);
    void callWaitHook();
    ftp::FtpResult failWith(int code, const QString &text);
    ftp::FtpResult malformed();

    ftp::FtpResult statusResult(const packets::StatusReply &status) const;
    // The outcome of a reply that should be a STATUS.
    ftp::FtpResult statusReply(const packets::PacketView &packet);
    ftp::FtpResult simpleRequest(quint32 id);
    ftp::FtpResult attributesRequest(packets::PacketType type, const QString &path, SftpAttributes &attributes);
    ftp::FtpResult nameRequest(packets::PacketType type, const QString &path, QString &name);
    ftp::FtpResult openHandle(packets::PacketType type, const QByteArray &path, quint32 flags, QByteArray &handle);
    ftp::FtpResult closeHandle(const QByteArray &handle);
    ftp::FtpResult fileSize(const QByteArray &handle, qint64 &size);
    void reportProgress(qint64 done, qint64 delta);

    SftpTransport &m_transport;
    ftp::WaitContext m_wait;
    std::shared_ptr<ftp::BandwidthLimiter> m_limiter;
    std::function<void(qint64, qint64)> m_progress;

    QByteArray m_sendBuffer;
    qsizetype m_sendOffset = 0;
    QByteArray m_receiveBuffer;
    qsizetype m_receiveOffset = 0;
    QElapsedTimer m_hookClock;

    QHash<QByteArray, QByteArray> m_extensions;
    quint32 m_nextId = 1;
    bool m_broken = false;
    QString m_brokenText;
    qint64 m_totalSent = 0;
    qint64 m_totalReceived = 0;
};

} // namespace loftwing::sftp
