#include "sftpserverprocess.h"

#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace loftwing::test {

namespace {

const char kServerPath[] = "/usr/lib/openssh/sftp-server";

bool makeNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

QString SftpServerProcess::serverProgram()
{
    return QFileInfo(QString::fromLatin1(kServerPath)).isExecutable() ? QString::fromLatin1(kServerPath) : QString();
}

SftpServerProcess::SftpServerProcess()
{
    // A write to the pipe of a server that was killed must fail with EPIPE, not end the program.
    ::signal(SIGPIPE, SIG_IGN);
}

SftpServerProcess::~SftpServerProcess()
{
    kill();
}

QString SftpServerProcess::start()
{
    if (serverProgram().isEmpty())
        return QStringLiteral("cannot start: %1 is not installed").arg(QString::fromLatin1(kServerPath));
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        return QStringLiteral("cannot start: pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return QStringLiteral("cannot start: pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    const pid_t pid = ::fork();
    if (pid < 0)
        return QStringLiteral("cannot start: fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (pid == 0) {
        // The child: the pipes become its standard input and output; its log (-e sends it to
        // standard error) goes nowhere.
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            ::dup2(devNull, STDERR_FILENO);
        ::execl(kServerPath, kServerPath, "-e", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    m_pid = pid;
    m_toServer = input[1];
    m_fromServer = output[0];
    makeNonBlocking(m_toServer);
    makeNonBlocking(m_fromServer);
    return {};
}

void SftpServerProcess::closePipes()
{
    if (m_toServer >= 0)
        ::close(m_toServer);
    if (m_fromServer >= 0)
        ::close(m_fromServer);
    m_toServer = -1;
    m_fromServer = -1;
}

void SftpServerProcess::kill()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

qint64 SftpServerProcess::writeSome(const char *data, qint64 size)
{
    if (m_toServer < 0)
        return -1;
    const ssize_t written = ::write(m_toServer, data, static_cast<size_t>(size));
    if (written >= 0)
        return written;
    if (errno == EAGAIN || errno == EINTR)
        return 0;
    m_errorText = QString::fromLocal8Bit(std::strerror(errno));
    closePipes();
    return -1;
}

sftp::SftpTransport::Status SftpServerProcess::readSome(QByteArray &buffer, qint64 maxBytes)
{
    if (m_fromServer < 0)
        return Status::Closed;
    const qsizetype before = buffer.size();
    buffer.resize(before + maxBytes);
    const ssize_t got = ::read(m_fromServer, buffer.data() + before, static_cast<size_t>(maxBytes));
    buffer.resize(before + std::max<ssize_t>(got, 0));
    if (got > 0)
        return Status::Ok;
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return Status::Ok;
    if (got < 0) {
        m_errorText = QString::fromLocal8Bit(std::strerror(errno));
        closePipes();
        return Status::Failed;
    }
    m_errorText = QStringLiteral("Server beendet");
    closePipes();
    return Status::Closed;
}

void SftpServerProcess::waitForActivity(int timeoutMs, bool wantWrite)
{
    if (m_fromServer < 0)
        return;
    pollfd fds[2] = {{m_fromServer, POLLIN, 0}, {m_toServer, POLLOUT, 0}};
    ::poll(fds, wantWrite ? 2 : 1, timeoutMs);
}

} // namespace loftwing::test
