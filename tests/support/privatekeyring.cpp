// GLib's headers name struct members "signals", which Qt defines as a keyword.
#undef signals
#include <gio/gio.h>

#include "privatekeyring.h"

#include "launchedserver.h"

#include <QDir>
#include <QFile>

#include <csignal>

namespace loftwing::test {

PrivateKeyring::~PrivateKeyring()
{
    // The keyring daemon usually leaves with its bus, but not always: it is ended first.
    if (m_keyringDaemon > 0)
        ::kill(m_keyringDaemon, SIGTERM);
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        if (!m_bus.waitForFinished(3000))
            m_bus.kill();
        m_bus.waitForFinished(3000);
    }
}

QProcessEnvironment PrivateKeyring::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
    // QtKeychain picks its backend by the desktop; without one it takes the Secret Service.
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    environment.remove(QStringLiteral("KDE_FULL_SESSION"));
    environment.remove(QStringLiteral("DESKTOP_SESSION"));
    return environment;
}

QString PrivateKeyring::start()
{
    ensureCoreApplication();
    const QString busDaemon = findProgram(QStringLiteral("dbus-daemon"));
    const QString keyringDaemon = findProgram(QStringLiteral("gnome-keyring-daemon"));
    if (busDaemon.isEmpty() || keyringDaemon.isEmpty() || findProgram(QStringLiteral("secret-tool")).isEmpty())
        return QStringLiteral("cannot start: dbus-daemon, gnome-keyring-daemon or secret-tool is not installed");
    if (!m_home.isValid())
        return QStringLiteral("cannot start: no temporary folder");
    const QDir home(m_home.path());
    for (const char *folder : {"data", "config", "cache", "run"})
        home.mkpath(QLatin1String(folder));
    QFile::setPermissions(m_home.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    m_bus.start(busDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000))
        return QStringLiteral("cannot start: dbus-daemon did not start: ") + QString::fromUtf8(m_bus.readAllStandardError());
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    if (m_address.isEmpty())
        return QStringLiteral("cannot start: dbus-daemon gave no address");

    // With --daemonize the starter ends once the daemon serves; --unlock reads the new login
    // keyring's password from standard input.
    QProcess keyring;
    keyring.setProcessEnvironment(environment());
    keyring.start(keyringDaemon, {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"),
                                  QStringLiteral("--daemonize")});
    keyring.write("loftwing-test");
    keyring.closeWriteChannel();
    if (!keyring.waitForFinished(15000) || keyring.exitCode() != 0)
        return QStringLiteral("cannot start: gnome-keyring-daemon: ") + QString::fromUtf8(keyring.readAllStandardError());

    // The daemon's process, as the bus knows it, so that it can be ended with the test.
    QProcess ask;
    ask.start(findProgram(QStringLiteral("dbus-send")),
              {QStringLiteral("--bus=") + m_address, QStringLiteral("--print-reply"),
               QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
               QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
               QStringLiteral("string:org.freedesktop.secrets")});
    ask.waitForFinished(5000);
    const QString reply = QString::fromUtf8(ask.readAllStandardOutput());
    m_keyringDaemon = reply.section(QStringLiteral("uint32 "), 1).trimmed().toInt();
    return {};
}

std::optional<QString> PrivateKeyring::lookup(const QString &name) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(findProgram(QStringLiteral("secret-tool")),
               {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("Loftwing"), QStringLiteral("user"), name});
    if (!tool.waitForFinished(15000) || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

PrivateKeyring::InThisProcess::InThisProcess(const PrivateKeyring &keyring)
{
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "DESKTOP_SESSION"}) {
        m_previous.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qunsetenv(name);
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.busAddress().toUtf8());
    // The bus connection libsecret will share, made now to the private bus. GLib ends a program
    // whose session bus closes; this one goes on with other tests after the private bus is gone.
    if (GDBusConnection *connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(connection, FALSE);
        m_glibConnection = connection;
    }
}

PrivateKeyring::InThisProcess::~InThisProcess()
{
    if (m_glibConnection)
        g_object_unref(m_glibConnection);
    for (const auto &[name, value] : m_previous) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}

} // namespace loftwing::test
