#pragma once

#include "core/sftp/sftptransport.h"

#include <QString>

#include <sys/types.h>

namespace loftwing::test {

// OpenSSH's sftp-server run as a child process, spoken to over its standard input and output:
// the SFTP conversation without an SSH connection. The pipes are non-blocking, as an SSH
// channel is. The server is killed when the object goes.
class SftpServerProcess : public sftp::SftpTransport
{
public:
    // Empty when the server is not installed.
    static QString serverProgram();

    SftpServerProcess();
    ~SftpServerProcess() override;
    SftpServerProcess(const SftpServerProcess &) = delete;
    SftpServerProcess &operator=(const SftpServerProcess &) = delete;

    // Starts the server; an empty string on success, otherwise why it could not start.
    QString start();
    // Kills the server at once (SIGKILL), as a dropped connection would end it.
    void kill();
    bool isRunning() const { return m_pid > 0; }

    qint64 writeSome(const char *data, qint64 size) override;
    Status readSome(QByteArray &buffer, qint64 maxBytes) override;
    void waitForActivity(int timeoutMs, bool wantWrite) override;
    QString errorText() const override { return m_errorText; }

private:
    void closePipes();

    pid_t m_pid = -1;
    int m_toServer = -1;
    int m_fromServer = -1;
    QString m_errorText;
};

} // namespace loftwing::test
