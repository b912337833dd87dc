#pragma once

#include <QByteArray>

namespace loftwing::sftp {

// The byte stream an SFTP conversation runs on: the "sftp" subsystem channel of an SSH
// connection, or, in tests, the pipes of a local sftp-server process. Neither call blocks.
class SftpTransport
{
public:
    enum class Status { Ok, Closed, Failed };

    virtual ~SftpTransport() = default;

    // Writes as much of data from offset as the stream takes now; the bytes taken, or -1 when
    // the stream is closed or broken.
    virtual qint64 writeSome(const char *data, qint64 size) = 0;
    // Appends what has arrived (up to maxBytes) to buffer; Closed at the end of the stream.
    virtual Status readSome(QByteArray &buffer, qint64 maxBytes) = 0;
    // Waits up to timeoutMs for something to read or room to write (when wantWrite); returns
    // early when something happened. Never longer than the time given.
    virtual void waitForActivity(int timeoutMs, bool wantWrite) = 0;
    // A text saying why the stream broke, for the log.
    virtual QString errorText() const = 0;
};

} // namespace loftwing::sftp
