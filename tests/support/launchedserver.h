#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace loftwing::test {

// Makes sure a QCoreApplication exists (sockets, timers and processes need its event
// dispatcher). The object is created once and lives until the test program ends.
void ensureCoreApplication();

// A TCP port on 127.0.0.1 that nobody listened on a moment ago.
quint16 freeTcpPort();

// The path of an installed program, also searched in the sbin folders that a normal user's PATH
// lacks; empty when it is not installed.
QString findProgram(const QString &name);

// A real server run as a child process for the tests: it listens on 127.0.0.1 and a free port
// and is stopped when the object goes. The start functions of the subclasses return an empty
// string on success and "cannot start: <reason>" otherwise, so a test can skip with exactly
// that message when the server cannot run on this machine.
class LaunchedServer
{
public:
    LaunchedServer();
    virtual ~LaunchedServer();
    LaunchedServer(const LaunchedServer &) = delete;
    LaunchedServer &operator=(const LaunchedServer &) = delete;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    bool isRunning() const;
    // What the server wrote to its standard output and error so far (kept in a file, so that a
    // talkative server never blocks on a full pipe).
    QString output() const;
    // Ends the server (SIGTERM, then SIGKILL after a grace period). Safe to call twice.
    void stop();

protected:
    // Starts program with arguments (where "{port}" stands for the chosen port) and waits until
    // something listens on the port. Files the server needs go into workFolder(); configure, when
    // given, writes them once the port is known. Retries with another port when the first one was
    // taken in the meantime.
    QString launch(const QString &program, const QStringList &arguments,
                   const std::function<QString(quint16 port)> &configure = {});
    // A private temporary folder for configuration and log files.
    QString workFolder() const { return m_folder.path(); }
    // Extra text for a failure message, e.g. a log file the server writes instead of stderr.
    virtual QString failureDetails() const { return {}; }

private:
    QString launchOnce(const QString &program, const QStringList &arguments,
                       const std::function<QString(quint16 port)> &configure, bool &portTaken);

    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    QString m_outputPath;
    quint16 m_port = 0;
};

} // namespace loftwing::test
