/*
 * Plays one FTP control conversation from a line-based script on a thread of its own, so a test
 * can check what a client sends and how it handles crafted replies. The constructor splits the
 * transcript into steps, starts the thread and blocks until the listening port is known.
 * ScriptRunner accepts one control connection and runs the steps in order with blocking socket
 * calls, stopping at the first step that fails. Results come back through the shared State:
 * failures, received lines and uploaded bytes under its mutex, and an ended semaphore that
 * waitForEnd checks. The destructor sets stop and joins the thread.
 */
#include "support/scriptedftpserver.h"

#include "support/launchedserver.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>

#include <poll.h>
#include <sys/socket.h>

namespace loftwing::test {

namespace {

// Each wait for a connection, a client line or data gives up after this long and records a timeout
// failure.
constexpr int kStepTimeoutMs = 5000;

// Turns the escapes \r, \n, \t and \xHH into bytes; any other escaped character stands for itself,
// and a lone backslash at the end is kept. For example, "A\x41\r\n" becomes "AA" followed by CR
// LF.
QByteArray unescape(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray result;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\\' || i + 1 >= bytes.size()) {
            result += bytes[i];
            continue;
        }
        const char next = bytes[++i];
        if (next == 'r')
            result += '\r';
        else if (next == 'n')
            result += '\n';
        else if (next == 't')
            result += '\t';
        else if (next == 'x' && i + 2 < bytes.size()) {
            // The two characters after x are read as hex. i then points at the second of them, and
            // the loop's ++i moves past it.
            result += static_cast<char>(bytes.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else
            result += next;
    }
    return result;
}

} // namespace

// Shared by the test thread and the script thread through a shared_ptr. The atomics and semaphores
// are used without a lock; the lists and the byte array are touched only under mutex.
struct ScriptedFtpServer::State
{
    QStringList steps;
    // Released once the port is set or listening has failed, which unblocks the constructor.
    QSemaphore listening;
    // Released once when the script ends, whether or not it succeeded. waitForEnd takes it and
    // puts it back, so it can be asked again.
    QSemaphore ended;
    std::atomic<quint16> port{0};
    std::atomic<bool> stop{false};
    // Set when every step ran, or when a CLOSE step ended the script on purpose.
    std::atomic<bool> completed{false};
    mutable QMutex mutex;
    QStringList failures;
    QStringList received;
    QByteArray dataReceived;
    // The size of dataReceived after each DATA-RECV-QUIET step, so a test can tell apart the bytes
    // of several uploads.
    QList<qsizetype> dataMarks;

    void fail(const QString &text)
    {
        QMutexLocker lock(&mutex);
        failures.append(text);
    }
};

namespace {

// The script, run in the server's thread with blocking socket calls.
class ScriptRunner
{
public:
    explicit ScriptRunner(ScriptedFtpServer::State &state)
        : m_state(state)
    {
    }

    void run()
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            m_state.fail(QStringLiteral("cannot listen: ") + server.errorString());
            m_state.listening.release();
            m_state.ended.release();
            return;
        }
        m_state.port = server.serverPort();
        m_state.listening.release();
        // Only one control connection is accepted; any later client is never served.
        if (!waitFor([&] { return server.waitForNewConnection(20); }, QStringLiteral("control connection"))) {
            m_state.ended.release();
            return;
        }
        m_control.reset(server.nextPendingConnection());
        m_control->setParent(nullptr); // owned here, not by the listening socket
        m_control->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        bool ok = true;
        for (const QString &step : std::as_const(m_state.steps)) {
            // The loop stops at the first step that returns false. CLOSE also returns false, but
            // it has already set completed itself.
            if (m_state.stop || !(ok = runStep(step)))
                break;
        }
        // ended is released before draining, so waitForEnd can return while the runner still
        // watches for extra lines. Failures found then make a later waitForEnd return false.
        if (ok && !m_state.stop && !m_closed) {
            m_state.completed = true;
            m_state.ended.release();
            drainAfterEnd();
        } else {
            m_state.ended.release();
        }
        m_data.reset();
        if (m_control)
            m_control->abort();
    }

private:
    // Calls ready until it returns true, and each call blocks for up to 20 ms. Returns false
    // without recording a failure when stop is set, and records a timeout failure after
    // kStepTimeoutMs.
    bool waitFor(const std::function<bool()> &ready, const QString &what)
    {
        QElapsedTimer clock;
        clock.start();
        while (!ready()) {
            if (m_state.stop)
                return false;
            if (clock.elapsed() > kStepTimeoutMs) {
                m_state.fail(QStringLiteral("timed out waiting for ") + what);
                return false;
            }
        }
        return true;
    }

    bool readLine(QString &line)
    {
        // If the client has closed, no line can arrive, so the wait ends with a timeout failure or
        // stop.
        const bool ok = waitFor(
            [&] {
                if (m_control->canReadLine())
                    return true;
                if (m_control->state() != QAbstractSocket::ConnectedState)
                    return false;
                m_control->waitForReadyRead(20);
                return m_control->canReadLine();
            },
            QStringLiteral("a client line"));
        if (!ok) {
            return false;
        }
        QByteArray bytes = m_control->readLine();
        // A line ended by a bare LF is still used, but it is recorded as a failure because FTP
        // commands end with CR LF.
        if (!bytes.endsWith("\r\n"))
            m_state.fail(QStringLiteral("client line not ended by CR LF: ") + QString::fromUtf8(bytes));
        // CR and LF are both stripped so that the step compares against the bare command.
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        line = QString::fromUtf8(bytes);
        QMutexLocker lock(&m_state.mutex);
        m_state.received.append(line);
        return true;
    }

    void send(const QByteArray &bytes)
    {
        m_control->write(bytes);
        m_control->flush();
        // Waits up to a second so the bytes leave before the next step, such as WAIT or CLOSE.
        m_control->waitForBytesWritten(1000);
    }

    // Fills in the last PASV port: %P1 and %P2 are its high and low byte as a 227 reply writes
    // them, and %PORT is the whole number. For example, port 50000 gives %P1 = 195 and %P2 = 80.
    QString substitute(QString text) const
    {
        text.replace(QLatin1String("%P1"), QString::number(m_passivePort >> 8));
        text.replace(QLatin1String("%P2"), QString::number(m_passivePort & 0xFF));
        text.replace(QLatin1String("%PORT"), QString::number(m_passivePort));
        return text;
    }

    // A connection already made by DATA-CONNECT is used as it is. Otherwise the client must
    // connect to the PASV listener.
    bool takeDataConnection()
    {
        if (m_data)
            return true;
        if (!m_passive) {
            m_state.fail(QStringLiteral("no data connection: neither PASV nor DATA-CONNECT came first"));
            return false;
        }
        if (!waitFor([&] { return m_passive->waitForNewConnection(20); }, QStringLiteral("the data connection")))
            return false;
        m_data.reset(m_passive->nextPendingConnection());
        m_data->setParent(nullptr);
        return true;
    }

    bool connectActive()
    {
        static const QRegularExpression port(QStringLiteral("^PORT (\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)$"));
        static const QRegularExpression eprt(QStringLiteral("^EPRT \\|(\\d)\\|([^|]+)\\|(\\d+)\\|$"));
        QString host;
        quint16 number = 0;
        QStringList lines;
        {
            QMutexLocker lock(&m_state.mutex);
            // The list is copied under the lock so that matching runs without holding it.
            lines = m_state.received;
        }
        // Searches newest first, so the latest PORT or EPRT wins when the client sent several.
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            if (const QRegularExpressionMatch match = port.match(*it); match.hasMatch()) {
                host = QStringLiteral("%1.%2.%3.%4").arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4));
                number = static_cast<quint16>(match.captured(5).toInt() * 256 + match.captured(6).toInt());
                break;
            }
            if (const QRegularExpressionMatch match = eprt.match(*it); match.hasMatch()) {
                host = match.captured(2);
                number = static_cast<quint16>(match.captured(3).toInt());
                break;
            }
        }
        if (host.isEmpty()) {
            m_state.fail(QStringLiteral("DATA-CONNECT without a PORT or EPRT command"));
            return false;
        }
        m_data = std::make_unique<QTcpSocket>();
        m_data->connectToHost(QHostAddress(host), number);
        if (!m_data->waitForConnected(kStepTimeoutMs)) {
            m_state.fail(QStringLiteral("cannot connect to %1:%2").arg(host).arg(number));
            return false;
        }
        return true;
    }

    // Waits until everything is written and then closes, because the client sees the end of a
    // download when the connection closes. The PASV listener is dropped too, so each transfer
    // needs a new PASV step.
    void sendData(const QByteArray &bytes)
    {
        m_data->write(bytes);
        while (m_data->bytesToWrite() > 0 && m_data->state() == QAbstractSocket::ConnectedState)
            m_data->waitForBytesWritten(100);
        m_data->disconnectFromHost();
        if (m_data->state() != QAbstractSocket::UnconnectedState)
            m_data->waitForDisconnected(1000);
        m_data.reset();
        m_passive.reset();
    }

    bool runStep(const QString &step)
    {
        const QString trimmed = step.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            return true;
        // Splits at the first ": ", so an argument may contain more colons. A line without one is
        // a bare keyword such as CLOSE.
        const qsizetype colon = step.indexOf(QLatin1String(": "));
        const QString keyword = colon > 0 ? step.left(colon).trimmed() : trimmed;
        const QString argument = colon > 0 ? step.mid(colon + 2) : QString();
        if (keyword == QLatin1String("S")) {
            send(substitute(argument).toUtf8() + "\r\n");
        } else if (keyword == QLatin1String("SLF")) {
            send(substitute(argument).toUtf8() + "\n");
        } else if (keyword == QLatin1String("SRAW")) {
            send(unescape(substitute(argument)));
        } else if (keyword == QLatin1String("C")) {
            QString line;
            if (!readLine(line)) {
                m_state.fail(QStringLiteral("expected \"%1\", the client sent nothing").arg(argument));
                return false;
            }
            // The script line "PASS *" accepts any password.
            const bool anyPassword = argument == QLatin1String("PASS *") && line.startsWith(QLatin1String("PASS "));
            if (line != argument && !anyPassword) {
                m_state.fail(QStringLiteral("expected \"%1\", got \"%2\"").arg(argument, line));
                return false;
            }
        } else if (keyword == QLatin1String("C~")) {
            QString line;
            if (!readLine(line)) {
                m_state.fail(QStringLiteral("expected a line matching \"%1\", the client sent nothing").arg(argument));
                return false;
            }
            // The argument is a regular expression that matches anywhere in the line unless it is
            // anchored.
            if (!QRegularExpression(argument).match(line).hasMatch()) {
                m_state.fail(QStringLiteral("expected a line matching \"%1\", got \"%2\"").arg(argument, line));
                return false;
            }
        } else if (keyword == QLatin1String("PASV")) {
            // This only opens the listener; a later S step sends the 227 reply using %P1 and %P2.
            m_passive = std::make_unique<QTcpServer>();
            m_passive->listen(QHostAddress::LocalHost, 0);
            m_passivePort = m_passive->serverPort();
        } else if (keyword == QLatin1String("DATA-CONNECT")) {
            // Connects at once, before any reply the script sends after this step.
            return connectActive();
        } else if (keyword == QLatin1String("DATA-SEND")) {
            if (!takeDataConnection())
                return false;
            sendData(unescape(argument));
        } else if (keyword == QLatin1String("DATA-SEND-SIZE")) {
            if (!takeDataConnection())
                return false;
            sendData(ScriptedFtpServer::patternBytes(argument.toLongLong()));
        } else if (keyword == QLatin1String("DATA-RECV")) {
            if (!takeDataConnection())
                return false;
            QByteArray bytes;
            // Reads until the client has closed and nothing is left buffered, since the client
            // ends an upload by closing.
            const bool ok = waitFor(
                [&] {
                    m_data->waitForReadyRead(20);
                    bytes += m_data->readAll();
                    return m_data->state() != QAbstractSocket::ConnectedState && m_data->bytesAvailable() == 0;
                },
                QStringLiteral("the end of the uploaded data"));
            // Collects bytes that arrived after the last check. Everything received is kept, even
            // after a timeout.
            bytes += m_data->readAll();
            {
                QMutexLocker lock(&m_state.mutex);
                m_state.dataReceived += bytes;
            }
            m_data.reset();
            m_passive.reset();
            return ok;
        } else if (keyword == QLatin1String("DATA-RECV-QUIET")) {
            if (!takeDataConnection())
                return false;
            QByteArray bytes;
            // Reads until no data arrives for argument milliseconds, without waiting for a close.
            // The data connection stays open for later steps.
            while (m_data->waitForReadyRead(argument.toInt()))
                bytes += m_data->readAll();
            QMutexLocker lock(&m_state.mutex);
            m_state.dataReceived += bytes;
            m_state.dataMarks.append(m_state.dataReceived.size());
        } else if (keyword == QLatin1String("DATA-DROP")) {
            if (!takeDataConnection())
                return false;
            // Waits on the descriptor, so that the data stays unread in the kernel; closing with
            // a zero linger then resets the connection.
            const int descriptor = static_cast<int>(m_data->socketDescriptor());
            pollfd entry = {descriptor, POLLIN, 0};
            // Waits up to five seconds for the first data.
            const bool arrived = ::poll(&entry, 1, kStepTimeoutMs) > 0;
            const linger reset = {1, 0};
            ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            m_data->abort();
            m_data.reset();
            m_passive.reset();
            if (!arrived)
                m_state.fail(QStringLiteral("no data arrived to drop"));
            return arrived;
        } else if (keyword == QLatin1String("WAIT")) {
            // Blocks this thread only; the control connection is not read in the meantime.
            QThread::msleep(argument.toULong());
        } else if (keyword == QLatin1String("CLOSE")) {
            // completed is set here, so a script ending with CLOSE counts as passed. Returning
            // false only ends the step loop.
            m_control->disconnectFromHost();
            m_closed = true;
            m_state.completed = true;
            return false;
        } else if (keyword == QLatin1String("IDLE")) {
            // Holds the connection until the client closes it or the destructor sets stop.
            while (!m_state.stop && m_control->state() == QAbstractSocket::ConnectedState)
                m_control->waitForReadyRead(20);
        } else {
            m_state.fail(QStringLiteral("unknown step: ") + step);
            return false;
        }
        return true;
    }

    // After the last step: the client may close, but must send nothing more.
    void drainAfterEnd()
    {
        // Runs until the client closes or the destructor sets stop.
        while (!m_state.stop && m_control->state() == QAbstractSocket::ConnectedState) {
            m_control->waitForReadyRead(20);
            while (m_control->canReadLine()) {
                const QString line = QString::fromUtf8(m_control->readLine()).trimmed();
                m_state.fail(QStringLiteral("unexpected after the end of the script: \"%1\"").arg(line));
                QMutexLocker lock(&m_state.mutex);
                m_state.received.append(line);
            }
        }
    }

    ScriptedFtpServer::State &m_state;
    std::unique_ptr<QTcpSocket> m_control;
    std::unique_ptr<QTcpServer> m_passive;
    std::unique_ptr<QTcpSocket> m_data;
    quint16 m_passivePort = 0;
    bool m_closed = false;
};

} // namespace

ScriptedFtpServer::ScriptedFtpServer(const QString &transcript)
    : m_state(std::make_shared<State>())
{
    ensureCoreApplication();
    // Each line becomes one step; blank lines and lines starting with # are skipped when the steps
    // run.
    m_state->steps = transcript.split(QLatin1Char('\n'));
    std::shared_ptr<State> state = m_state;
    // The lambda holds its own shared pointer to State rather than reaching it through this
    // object.
    m_thread = QThread::create([state] { ScriptRunner(*state).run(); });
    m_thread->start();
    // Blocks until the runner has set the port or failed to listen, so port() is valid once the
    // constructor returns. After a listen failure the port stays 0.
    m_state->listening.acquire();
}

ScriptedFtpServer::~ScriptedFtpServer()
{
    // Waits that poll in the runner check stop between rounds. The join below waits for the
    // current step to reach such a check or finish.
    m_state->stop = true;
    m_thread->wait();
    delete m_thread;
}

quint16 ScriptedFtpServer::port() const
{
    return m_state->port;
}

bool ScriptedFtpServer::waitForEnd(int milliseconds) const
{
    // The ended token is put back, so repeated calls give the same answer.
    if (!m_state->ended.tryAcquire(1, milliseconds))
        return false;
    m_state->ended.release();
    // Returns true only for a script that reached its end, or a CLOSE step, without any recorded
    // failure.
    return m_state->completed && failures().isEmpty();
}

QStringList ScriptedFtpServer::failures() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->failures;
}

QStringList ScriptedFtpServer::received() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->received;
}

QByteArray ScriptedFtpServer::dataReceived() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->dataReceived;
}

QList<qsizetype> ScriptedFtpServer::dataMarks() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->dataMarks;
}

// Each byte depends on its offset, so a missing or misplaced byte shows up in a comparison.
// Offsets 0, 1 and 2 give 3, 10 and 17, offset 36 gives 255, and the pattern repeats every 256
// bytes.
QByteArray ScriptedFtpServer::patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

} // namespace loftwing::test
