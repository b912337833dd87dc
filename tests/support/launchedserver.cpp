/*
 * Runs a real server program as a child process for tests and decides it is ready by looking in
 * /proc instead of connecting to it. launch finds the program and then calls launchOnce, which
 * picks a port, lets the subclass write its files, expands "{port}" in the arguments and starts
 * the process. launchOnce then polls until a socket of the child's process tree listens on that
 * port, the child ends, or five seconds pass. When the child ends with "in use" in its output,
 * launch repeats the attempt with a new port, at most three times. Output goes to a file in the
 * work folder that output() reads back for failure messages.
 */
#include "support/launchedserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>

#include <unistd.h>

namespace loftwing::test {

namespace {

// Used both as the limit for the process to start and as the limit for it to listen. The listening
// check is polled in 20 ms steps.
constexpr int kStartTimeoutMs = 5000;
// stop uses this at most twice, once after SIGTERM and once after SIGKILL, so a stop can take up
// to six seconds.
constexpr int kStopGraceMs = 3000;
// Only attempts that failed because the port was in use count toward this limit; any other failure
// ends launch at once.
constexpr int kPortAttempts = 3;

// The inodes of the sockets listening on the port, as the kernel's socket tables say. Looking
// there instead of connecting keeps the probe from counting as a client of the server.
QList<QByteArray> listeningSocketInodes(quint16 port)
{
    QList<QByteArray> inodes;
    // The tables write the local address as a hex IP, a colon and the port as four upper-case hex
    // digits. Port 2121, for example, becomes ":0849".
    const QByteArray portField = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    // IPv4 and IPv6 listeners are both gathered, so a server bound to ::1 is found too. A table
    // that cannot be read is skipped.
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // The loop starts at 1 to skip the header line. simplified() collapses the column
            // padding so that the fields split on single spaces.
            const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
            // "sl local_address rem_address st tx:rx tr:tm retrnsmt uid timeout inode": state 0A
            // is LISTEN.
            if (fields.size() > 9 && fields.at(1).endsWith(portField) && fields.at(3) == "0A")
                inodes << fields.at(9);
        }
    }
    return inodes;
}

// The process and every process below it.
QList<qint64> processTree(qint64 pid)
{
    // The tree is walked breadth-first while it grows, so each child found here is later asked for
    // its own children.
    QList<qint64> tree{pid};
    for (qsizetype i = 0; i < tree.size(); ++i) {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(tree.at(i)));
        // /proc/<pid>/task/<tid>/children lists children per thread, so every thread of the
        // process is read. A process that ended meanwhile just yields no entries.
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks.filePath(task) + QStringLiteral("/children"));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &child : children.readAll().simplified().split(' '))
                if (!child.isEmpty())
                    tree << child.toLongLong();
        }
    }
    return tree;
}

// True when the process (or one it started) holds a socket listening on the port. Another test
// program's server may have taken the same port a moment before ours tried to bind it: then
// something listens, but not ours, and ours is about to end with "address in use".
bool processListensOn(qint64 pid, quint16 port)
{
    // Without any listener on the port, the descriptor walk is skipped.
    const QList<QByteArray> inodes = listeningSocketInodes(port);
    if (inodes.isEmpty())
        return false;
    for (const qint64 member : processTree(pid)) {
        const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(member));
        // The fd entries are links whose targets, such as "socket:[...]", do not exist as files;
        // QDir::System makes entryList list them.
        for (const QString &descriptor : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            // A socket descriptor links to "socket:[<inode>]".
            char target[64] = {};
            const QByteArray path = QFile::encodeName(descriptors.filePath(descriptor));
            // readlink does not terminate the string, so the buffer is zeroed and one byte is held
            // back. Descriptors closed meanwhile or unreadable are skipped.
            if (::readlink(path.constData(), target, sizeof target - 1) <= 0)
                continue;
            for (const QByteArray &inode : inodes)
                if (QByteArray(target) == "socket:[" + inode + ']')
                    return true;
        }
    }
    return false;
}

} // namespace

// The application object stays in static storage and is never deleted, so it outlives every test.
// argc and argv are static as well because QCoreApplication keeps a reference to argc.
void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "loftwing_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *application = new QCoreApplication(argc, argv);
    Q_UNUSED(application);
}

// The probe closes on return, so the port is only known to be free at that moment. launch retries
// when a server then finds it taken.
quint16 freeTcpPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// The PATH search runs first, so a copy on PATH is chosen over one in the sbin folders.
QString findProgram(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        path = QStandardPaths::findExecutable(
            name, {QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }
    return path;
}

LaunchedServer::LaunchedServer() = default;

LaunchedServer::~LaunchedServer()
{
    stop();
}

bool LaunchedServer::isRunning() const
{
    // Returns false before any start, after stop, and after a failed launch, since each of these
    // resets m_process.
    return m_process && m_process->state() == QProcess::Running;
}

QString LaunchedServer::output() const
{
    // Reads the whole file on each call. The result is empty before the first launch attempt or
    // when the file cannot be opened.
    QFile file(m_outputPath);
    if (m_outputPath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

void LaunchedServer::stop()
{
    if (!m_process)
        return;
    // A process that has already ended is only released by the reset. A running one gets SIGTERM,
    // then SIGKILL if it has not ended within the grace period.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(kStopGraceMs)) {
            m_process->kill();
            m_process->waitForFinished(kStopGraceMs);
        }
    }
    // Clearing the pointer makes a second stop return at once and makes isRunning false.
    m_process.reset();
}

QString LaunchedServer::launch(const QString &program, const QStringList &arguments,
                               const std::function<QString(quint16)> &configure)
{
    // QProcess needs an event dispatcher, so the application object must exist before any process
    // starts.
    ensureCoreApplication();
    if (!m_folder.isValid())
        return QStringLiteral("cannot start: no temporary folder for %1").arg(program);
    const QString path = findProgram(program);
    if (path.isEmpty())
        return QStringLiteral("cannot start: %1 is not installed").arg(program);

    QString failure;
    // Each attempt stops the previous process and takes a fresh port. If a first attempt ends with
    // "Address already in use", portTaken is set and the loop runs again. A configure error, an
    // exit for another reason or a timeout leaves portTaken false, and that failure is returned.
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        bool portTaken = false;
        failure = launchOnce(path, arguments, configure, portTaken);
        if (failure.isEmpty() || !portTaken)
            break;
    }
    return failure;
}

QString LaunchedServer::launchOnce(const QString &program, const QStringList &arguments,
                                   const std::function<QString(quint16)> &configure, bool &portTaken)
{
    stop();
    m_port = freeTcpPort();
    if (m_port == 0)
        return QStringLiteral("cannot start: no free port on 127.0.0.1");
    if (configure) {
        // configure runs before the process starts, so files that name the port are in place when
        // the server reads them.
        const QString error = configure(m_port);
        if (!error.isEmpty())
            return QStringLiteral("cannot start: ") + error;
    }

    QStringList expanded;
    for (const QString &argument : arguments)
        expanded << QString(argument).replace(QLatin1String("{port}"), QString::number(m_port));

    m_process = std::make_unique<QProcess>();
    // The file name includes the port, so a retry on a new port writes its own file.
    m_outputPath = workFolder() + QStringLiteral("/output-%1.txt").arg(m_port);
    // Standard error goes into the same file. Standard input is the null device, so a server that
    // reads it sees end of file at once.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(m_outputPath);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setWorkingDirectory(workFolder());
    m_process->start(program, expanded);
    // This fails only when the program cannot be run at all. A program that starts and exits at
    // once is caught in the loop below.
    if (!m_process->waitForStarted(kStartTimeoutMs)) {
        const QString reason = m_process->errorString();
        m_process.reset();
        return QStringLiteral("cannot start: %1: %2").arg(program, reason);
    }

    QElapsedTimer clock;
    clock.start();
    // waitForFinished(20) at the end of the loop serves as the pause between checks and returns
    // early if the process ends.
    while (clock.elapsed() < kStartTimeoutMs) {
        if (m_process->state() == QProcess::NotRunning) {
            // Lets QProcess collect the exit status, so exitCode below reports the real value.
            m_process->waitForFinished(0);
            const QString text = (output() + u'\n' + failureDetails()).trimmed();
            // "in use" anywhere in the output or in the subclass's details marks a port race,
            // which launch answers with another port.
            portTaken = text.contains(QLatin1String("in use"), Qt::CaseInsensitive);
            // Only the last 600 characters are kept, which holds the final error lines of a
            // talkative server.
            const QString reason = QStringLiteral("cannot start: %1 ended at once (exit code %2): %3")
                                       .arg(program)
                                       .arg(m_process->exitCode())
                                       .arg(text.isEmpty() ? QStringLiteral("no output") : text.right(600));
            m_process.reset();
            return reason;
        }
        // The whole process tree is checked, so a server that forks before listening still counts.
        // A listener belonging to another program on the same port does not.
        if (processListensOn(m_process->processId(), m_port))
            return {};
        m_process->waitForFinished(20);
    }
    const QString reason = QStringLiteral("cannot start: %1 does not listen on port %2 after %3 ms: %4")
                               .arg(program)
                               .arg(m_port)
                               .arg(kStartTimeoutMs)
                               .arg((output() + u'\n' + failureDetails()).trimmed().right(600));
    // A server that runs but never listens is ended, so a failed start leaves nothing running.
    stop();
    return reason;
}

} // namespace loftwing::test
