// Upload and download of one large file to a local vsftpd (plain FTP, passive), by our FTP
// client and by curl in the same run, alternating (each goes first in half of the rounds), so
// that a noisy machine treats both alike.
// "ratio" is our throughput divided by curl's; the goal is 0.9 or more. Our client's peak
// resident memory during each transfer is reported too: it must not grow with the file. The file
// is 256 MiB, or LOFTWING_BENCH_FTP_MIB MiB. vsftpd needs root; without it the benchmark skips.

#include "core/ftp/ftpclient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>

#include <unistd.h>

using namespace loftwing;
using namespace loftwing::ftp;

namespace {

// vsftpd with anonymous uploads into "upload", on a free port of 127.0.0.1.
class BenchServer
{
public:
    BenchServer()
    {
        static int argc = 1;
        static char name[] = "loftwing_benchmarks";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv); // lives to the end of the program
        m_failure = start();
    }

    ~BenchServer()
    {
        if (m_process) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }

    QString failure() const { return m_failure; }
    quint16 port() const { return m_port; }
    QString localFile() const { return m_folder.filePath(QStringLiteral("gross.bin")); }
    QString downloadFile() const { return m_folder.filePath(QStringLiteral("zurueck.bin")); }
    QString uploadedFile() const { return m_folder.filePath(QStringLiteral("root/upload/gross.bin")); }
    // Removes the file the next transfer writes. Overwriting a 256 MiB file makes the writer
    // free its blocks first, which curl's timer leaves out (vsftpd does it before its 150 reply
    // to STOR) and ours would count.
    void removeTarget(bool upload) const { QFile::remove(upload ? uploadedFile() : downloadFile()); }
    qint64 size() const { return m_size; }

private:
    QString start()
    {
        if (::geteuid() != 0)
            return QStringLiteral("vsftpd needs root");
        // LOFTWING_VSFTPD names a vsftpd program that is not installed (e.g. unpacked with
        // `apt-get download vsftpd && dpkg -x`, where another FTP server package excludes it).
        const QString vsftpd = qEnvironmentVariableIsSet("LOFTWING_VSFTPD")
                                   ? qEnvironmentVariable("LOFTWING_VSFTPD")
                                   : QStandardPaths::findExecutable(QStringLiteral("vsftpd"), {QStringLiteral("/usr/sbin")});
        if (vsftpd.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty())
            return QStringLiteral("vsftpd or curl is not installed");
        const qint64 mebibytes = qEnvironmentVariableIsSet("LOFTWING_BENCH_FTP_MIB")
                                     ? qEnvironmentVariableIntValue("LOFTWING_BENCH_FTP_MIB")
                                     : 256;
        m_size = mebibytes * 1024 * 1024;
        QFile file(localFile());
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the test file");
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 31 + 7) & 0xFF);
        for (qint64 i = 0; i < mebibytes; ++i)
            file.write(block);
        file.close();
        ::sync(); // the first transfer must not pay for writing the test file out

        const QString root = m_folder.filePath(QStringLiteral("root"));
        QDir().mkpath(root + QStringLiteral("/upload"));
        QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                   | QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(root + QStringLiteral("/upload"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                    | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        QDir().mkpath(m_folder.filePath(QStringLiteral("empty")));
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            m_port = probe.serverPort();
        }
        QFile config(m_folder.filePath(QStringLiteral("vsftpd.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the configuration");
        // Anonymous sessions run as "daemon": vsftpd changes into the account's home folder,
        // which exists for "daemon" on every Debian system (the "ftp" account comes and goes
        // with the vsftpd package, "nobody" has none).
        config.write(QStringLiteral("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%1\n"
                                    "background=NO\nanonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\n"
                                    "ftp_username=daemon\n"
                                    "anon_root=%2\nwrite_enable=YES\nanon_upload_enable=YES\n"
                                    "anon_other_write_enable=YES\nanon_umask=022\nsecure_chroot_dir=%3\nseccomp_sandbox=NO\n"
                                    "isolate=NO\nisolate_network=NO\npasv_address=127.0.0.1\nxferlog_enable=NO\n")
                         .arg(m_port)
                         .arg(root, m_folder.filePath(QStringLiteral("empty")))
                         .toUtf8());
        config.close();
        m_process = std::make_unique<QProcess>();
        m_process->start(vsftpd, {config.fileName()});
        if (!m_process->waitForStarted(3000))
            return QStringLiteral("vsftpd does not start");
        QThread::msleep(300);
        return {};
    }

    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    qint64 m_size = 0;
    QString m_failure;
};

BenchServer &server()
{
    static BenchServer instance;
    return instance;
}

// A value in kB from /proc/self/status ("VmRSS", "VmHWM"); -1 when unreadable.
qint64 statusKilobytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Sets the peak resident size (VmHWM) back to the current one, so that the peak of one transfer
// can be read afterwards.
bool resetPeakRss()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// What one transfer of ours did to the process's memory.
struct MemoryUse
{
    qint64 peakKilobytes = 0; // resident size at its highest during the transfer
    qint64 growthKilobytes = 0; // that peak above the resident size just before
};

// Seconds for one transfer by our client; negative on failure.
double engineTransfer(bool upload, MemoryUse &memory)
{
    BenchServer &bench = server();
    AbortFlag abortFlag;
    FtpClient client;
    client.setWaitContext(&abortFlag, {});
    FtpSettings &settings = client.settings();
    settings.hostName = QStringLiteral("127.0.0.1");
    settings.port = QString::number(bench.port());
    settings.userName = QStringLiteral("anonymous");
    settings.password = QStringLiteral("bench@example.org");
    const QString remote = QStringLiteral("upload/gross.bin");
    const QString local = upload ? bench.localFile() : bench.downloadFile();
    if (!client.open().ok() || !client.logIn().ok() || !client.setType(TransferType::Binary).ok())
        return -1;
    bench.removeTarget(upload);
    const bool peakReset = resetPeakRss();
    const qint64 before = statusKilobytes("VmRSS");
    // Timed like curl's figure (total minus pre-transfer): from the server's preliminary reply
    // to the transfer command until the final reply.
    QElapsedTimer clock;
    clock.start();
    qint64 dataStart = -1;
    QObject::connect(&client, &FtpClient::display, [&](const QString &line) {
        if (dataStart < 0 && (line.startsWith(QLatin1String("< 150")) || line.startsWith(QLatin1String("< 125"))))
            dataStart = clock.nsecsElapsed();
    });
    const bool ok = (upload ? client.store(remote, local) : client.retrieve(remote, local)).ok();
    const double seconds = (clock.nsecsElapsed() - std::max<qint64>(dataStart, 0)) / 1e9;
    if (peakReset && before >= 0) {
        memory.peakKilobytes = statusKilobytes("VmHWM");
        memory.growthKilobytes = memory.peakKilobytes - before;
    }
    client.quit();
    return ok ? seconds : -1;
}

double curlTransfer(bool upload)
{
    BenchServer &bench = server();
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/upload/gross.bin").arg(bench.port());
    QStringList arguments{QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                          QStringLiteral("-w"), QStringLiteral("%{time_pretransfer} %{time_total}")};
    if (upload)
        arguments = QStringList{QStringLiteral("-sS"), QStringLiteral("-T"), bench.localFile(), QStringLiteral("-w"),
                                QStringLiteral("%{time_pretransfer} %{time_total}")};
    else
        arguments[2] = bench.downloadFile();
    arguments << url;
    bench.removeTarget(upload);
    QProcess curl;
    curl.start(QStringLiteral("curl"), arguments);
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
        return -1;
    // The transfer alone, without curl's start, login and transfer command: from the server's
    // preliminary reply to the end.
    const QList<QByteArray> times = curl.readAllStandardOutput().trimmed().split(' ');
    if (times.size() != 2)
        return -1;
    return times[1].toDouble() - times[0].toDouble();
}

void compare(benchmark::State &state, bool upload)
{
    BenchServer &bench = server();
    if (!bench.failure().isEmpty()) {
        state.SkipWithError(bench.failure().toUtf8().constData());
        return;
    }
    double engineSeconds = 0;
    double curlSeconds = 0;
    MemoryUse highest;
    bool curlFirst = false;
    for (auto _ : state) {
        // The order changes every round: the one that runs second finds the other's written
        // pages still on their way to the disk.
        MemoryUse memory;
        double theirs = curlFirst ? curlTransfer(upload) : 0;
        const double ours = engineTransfer(upload, memory);
        if (!curlFirst)
            theirs = curlTransfer(upload);
        curlFirst = !curlFirst;
        highest.peakKilobytes = std::max(highest.peakKilobytes, memory.peakKilobytes);
        highest.growthKilobytes = std::max(highest.growthKilobytes, memory.growthKilobytes);
        if (ours < 0 || theirs < 0) {
            state.SkipWithError("a transfer failed");
            return;
        }
        engineSeconds += ours;
        curlSeconds += theirs;
        state.SetIterationTime(ours);
    }
    const double megabytes = static_cast<double>(bench.size()) * static_cast<double>(state.iterations()) / 1e6;
    state.counters["engine_MBps"] = megabytes / engineSeconds;
    state.counters["curl_MBps"] = megabytes / curlSeconds;
    state.counters["ratio"] = curlSeconds / engineSeconds;
    // Memory must stay flat however large the file: the peak resident size while moving it, and
    // how far that peak rose above the size just before the transfer.
    state.counters["peak_rss_MB"] = static_cast<double>(highest.peakKilobytes) / 1024.0;
    state.counters["rss_growth_MB"] = static_cast<double>(highest.growthKilobytes) / 1024.0;
}

void BM_FtpUploadAgainstCurl(benchmark::State &state)
{
    compare(state, true);
}

void BM_FtpDownloadAgainstCurl(benchmark::State &state)
{
    compare(state, false);
}

BENCHMARK(BM_FtpUploadAgainstCurl)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FtpDownloadAgainstCurl)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace
