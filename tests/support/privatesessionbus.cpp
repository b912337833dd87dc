/*
 * The constructor writes a bus configuration into a temporary folder, starts a dbus-daemon with it
 * and reads the address the daemon prints. Any failure leaves the address empty and puts the
 * reason in m_problem. The destructor ends the daemon.
 */
#include "support/privatesessionbus.h"

#include <QFile>
#include <QStandardPaths>

namespace loftwing::test {

PrivateSessionBus::PrivateSessionBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        m_problem = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_problem = QStringLiteral("cannot write the bus configuration");
        return;
    }
    // The policy lets any client own any name and send to any destination, and the listening
    // socket is created inside the private folder.
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                              "<auth>EXTERNAL</auth><policy context=\"default\">"
                              "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                              "<allow own=\"*\"/></policy></busconfig>\n")
                   .arg(m_dir.path())
                   .toUtf8());
    file.close();
    // --nofork keeps the daemon as this child so that it can be ended. --print-address=1 writes
    // the address to standard output, where the first line is read below.
    m_daemon.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000)) {
        m_problem = QStringLiteral("dbus-daemon did not start");
        return;
    }
    // Only the first line of output is taken, trimmed of its line end.
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        // Sends SIGTERM and waits up to three seconds for the daemon to end.
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }
}

} // namespace loftwing::test
