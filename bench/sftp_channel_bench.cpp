// Upload and download of one large file through our SFTP channel to OpenSSH's sftp-server over
// pipes, and the same by OpenSSH's sftp client ("sftp -D", which talks to a local server over
// pipes too), alternating, so that a busy machine treats both alike. "ratio" is our
// throughput divided by the sftp client's; the goal is 1 or more. The file is 64 MiB, or
// LOFTWING_BENCH_SFTP_MIB MiB.

#include "core/sftp/sftpchannel.h"

#include "support/sftpserverprocess.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace loftwing;
using namespace loftwing::sftp;

namespace {

class SftpBenchFiles
{
public:
    SftpBenchFiles()
    {
        const qint64 mebibytes = qEnvironmentVariableIsSet("LOFTWING_BENCH_SFTP_MIB")
                                     ? qEnvironmentVariableIntValue("LOFTWING_BENCH_SFTP_MIB")
                                     : 64;
        m_size = mebibytes * 1024 * 1024;
        if (test::SftpServerProcess::serverProgram().isEmpty()) {
            m_failure = QStringLiteral("sftp-server is not installed");
            return;
        }
        m_sftpClient = QStandardPaths::findExecutable(QStringLiteral("sftp"));
        if (m_sftpClient.isEmpty()) {
            m_failure = QStringLiteral("OpenSSH's sftp client is not installed");
            return;
        }
        QFile file(source());
        if (!file.open(QIODevice::WriteOnly)) {
            m_failure = QStringLiteral("cannot write the test file");
            return;
        }
        QByteArray block(1024 * 1024, '\0');
        quint32 state = 12345;
        for (qint64 written = 0; written < m_size; written += block.size()) {
            for (char &byte : block) {
                state = state * 1103515245u + 12345u;
                byte = char(state >> 24);
            }
            file.write(block);
        }
    }

    QString failure() const { return m_failure; }
    qint64 size() const { return m_size; }
    QString source() const { return m_folder.filePath(QStringLiteral("quelle.bin")); }
    QString target() const { return m_folder.filePath(QStringLiteral("ziel.bin")); }

    // Seconds our channel took; negative when the transfer failed.
    double ours(bool upload) const
    {
        QFile::remove(target());
        test::SftpServerProcess server;
        if (!server.start().isEmpty())
            return -1;
        SftpChannel channel(server);
        if (!channel.start().ok())
            return -1;
        QElapsedTimer clock;
        clock.start();
        qint64 moved = 0;
        const ftp::FtpResult result = upload
            ? channel.upload(target(), source(), SftpChannel::UploadMode::Replace, 0, moved)
            : channel.download(source(), target(), false, 0, moved);
        const double seconds = clock.nsecsElapsed() / 1e9;
        return result.ok() && moved == m_size ? seconds : -1;
    }

    // Seconds OpenSSH's sftp client took for the same transfer; negative when it failed.
    double theirs(bool upload) const
    {
        QFile::remove(target());
        QProcess sftp;
        sftp.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString command = upload ? QStringLiteral("put %1 %2\n").arg(source(), target())
                                       : QStringLiteral("get %1 %2\n").arg(source(), target());
        QElapsedTimer clock;
        clock.start();
        sftp.start(m_sftpClient, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-"), QStringLiteral("-D"),
                                  test::SftpServerProcess::serverProgram()});
        sftp.write(command.toUtf8());
        sftp.closeWriteChannel();
        if (!sftp.waitForFinished(600000) || sftp.exitCode() != 0)
            return -1;
        const double seconds = clock.nsecsElapsed() / 1e9;
        return QFile(target()).size() == m_size ? seconds : -1;
    }

private:
    QTemporaryDir m_folder;
    QString m_failure;
    QString m_sftpClient;
    qint64 m_size = 0;
};

void runAgainstOpenSsh(benchmark::State &state, bool upload)
{
    static SftpBenchFiles files;
    if (!files.failure().isEmpty()) {
        state.SkipWithError(files.failure().toUtf8().constData());
        return;
    }
    double oursTotal = 0;
    double theirsTotal = 0;
    int round = 0;
    for (auto _ : state) {
        // Each goes first in half of the rounds.
        const bool oursFirst = round++ % 2 == 0;
        const double first = oursFirst ? files.ours(upload) : files.theirs(upload);
        const double second = oursFirst ? files.theirs(upload) : files.ours(upload);
        const double ours = oursFirst ? first : second;
        const double theirs = oursFirst ? second : first;
        if (ours < 0 || theirs < 0) {
            state.SkipWithError("a transfer failed");
            return;
        }
        oursTotal += ours;
        theirsTotal += theirs;
        state.SetIterationTime(ours);
    }
    const double mebibytes = static_cast<double>(files.size()) * static_cast<double>(state.iterations()) / (1024.0 * 1024.0);
    state.counters["ours_MiBps"] = mebibytes / oursTotal;
    state.counters["openssh_MiBps"] = mebibytes / theirsTotal;
    state.counters["ratio"] = theirsTotal / oursTotal;
}

void BM_SftpUploadAgainstOpenSsh(benchmark::State &state)
{
    runAgainstOpenSsh(state, true);
}

void BM_SftpDownloadAgainstOpenSsh(benchmark::State &state)
{
    runAgainstOpenSsh(state, false);
}

} // namespace

BENCHMARK(BM_SftpUploadAgainstOpenSsh)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SftpDownloadAgainstOpenSsh)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
