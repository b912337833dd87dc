// The NetworkManager backend against a NetworkManager stand-in on a private D-Bus bus: the test
// starts its own dbus-daemon, serves the few NetworkManager objects the backend uses from a
// thread of its own, and checks what the backend lists, sends and reports.
#include "platform/networkmanagerdialup.h"
#include "support/privatesessionbus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace loftwing;

using ProfileSettings = QMap<QString, QVariantMap>;

namespace {

// The well-known name that publish() registers and that
// IsNotAvailableWithoutABusOrWithoutNetworkManager looks for on the system bus.
const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
// The one device path: every MockActive reports it in Devices, and publish() registers MockDevice
// there, so the backend can find the device from any line.
const QString kDevicePath = QStringLiteral("/org/freedesktop/NetworkManager/Devices/7");

// One application object for the tests of this file that need the event loop.
std::unique_ptr<QCoreApplication> applicationIfNone()
{
    // These are static because QCoreApplication keeps references to argc and argv for as long as
    // it lives.
    static int argc = 1;
    static char name[] = "loftwing_platform_tests";
    static char *argv[] = {name, nullptr};
    // If an application already exists, the result is nullptr, so the caller's unique_ptr owns
    // only an application made here, and two tests never create a second one.
    if (QCoreApplication::instance())
        return nullptr;
    return std::make_unique<QCoreApplication>(argc, argv);
}

// This polls until condition is true or the time runs out, and gives false on timeout; a condition
// that is already true returns at once without touching the event loop.
bool waitFor(const std::function<bool()> &condition, int milliseconds = 3000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Each round runs this thread's events for at most 20 ms, which is how signals from the
        // service thread reach the backend, then pauses 1 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// What the stand-in was asked.
struct Record
{
    // Guards every field below: the mock slots write them on the service thread while the test
    // reads them on the main thread.
    QMutex mutex;
    QStringList activated;   // profile paths
    QStringList deactivated; // active connection paths
    QList<ProfileSettings> updates;
    QString refuseActivation; // answer ActivateConnection with this error when set
};

// A stored profile whose settings, and whose secrets split into sections, are fixed at
// construction; dialling changes are only logged in the shared Record, so the settings never
// change.
class MockProfile : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Settings.Connection")
public:
    MockProfile(ProfileSettings settings, ProfileSettings secrets, Record &record)
        : m_settings(std::move(settings)), m_secrets(std::move(secrets)), m_record(record)
    {
    }
    // id and type are read from the "connection" section, which profile() always fills.
    QString id() const { return m_settings.value(QStringLiteral("connection")).value(QStringLiteral("id")).toString(); }
    QString type() const
    {
        return m_settings.value(QStringLiteral("connection")).value(QStringLiteral("type")).toString();
    }

public slots:
    ProfileSettings GetSettings() { return m_settings; }
    // Only the requested section is returned, mapped to an empty map when the profile has no
    // secrets for it, so each secret section has to be fetched separately.
    ProfileSettings GetSecrets(const QString &section)
    {
        ProfileSettings result;
        result.insert(section, m_secrets.value(section));
        return result;
    }
    // The settings are not applied, only appended for the test to inspect; a later GetSettings
    // still returns the original values.
    void UpdateUnsaved(const ProfileSettings &settings)
    {
        QMutexLocker lock(&m_record.mutex);
        m_record.updates.append(settings);
    }

private:
    ProfileSettings m_settings;
    ProfileSettings m_secrets;
    Record &m_record;
};

class MockSettings : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Settings")
public:
    QList<QDBusObjectPath> paths;

public slots:
    QList<QDBusObjectPath> ListConnections() { return paths; }
};

// One active connection. Its properties are read over D-Bus, and change() is the only thing that
// moves State and emits StateChanged.
class MockActive : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Connection.Active")
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Type READ type)
    Q_PROPERTY(uint State READ state)
    Q_PROPERTY(QDBusObjectPath Connection READ connection)
    Q_PROPERTY(QList<QDBusObjectPath> Devices READ devices)
public:
    MockActive(QString id, QString type, uint state, QString profile)
        : m_id(std::move(id)), m_type(std::move(type)), m_state(state), m_profile(std::move(profile))
    {
    }
    QString id() const { return m_id; }
    QString type() const { return m_type; }
    uint state() const { return m_state; }
    QDBusObjectPath connection() const { return QDBusObjectPath(m_profile); }
    // This always names kDevicePath, so every line is tied to the single MockDevice.
    QList<QDBusObjectPath> devices() const { return {QDBusObjectPath(kDevicePath)}; }
    void change(uint state, uint reason)
    {
        m_state = state;
        emit StateChanged(state, reason);
    }

signals:
    void StateChanged(uint state, uint reason);

private:
    QString m_id;
    QString m_type;
    uint m_state;
    QString m_profile;
};

class MockDevice : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Device")
public:
    void change(uint newState, uint oldState, uint reason) { emit StateChanged(newState, oldState, reason); }

signals:
    void StateChanged(uint newState, uint oldState, uint reason);
};

// QDBusContext is inherited so ActivateConnection can answer with a D-Bus error through
// sendErrorReply instead of its return value.
class MockManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(QList<QDBusObjectPath> ActiveConnections READ activeConnections)
public:
    MockManager(QDBusConnection bus, Record &record) : m_bus(std::move(bus)), m_record(record) {}

    // Keyed by profile path. ActivateConnection rejects paths that are not here, and addActive
    // reads a profile's id and type from here.
    QHash<QString, MockProfile *> profiles;
    // Active lines keyed by object path. This map is touched only on the service thread; the test
    // reaches it through onServiceThread.
    QMap<QString, MockActive *> active;

    QList<QDBusObjectPath> activeConnections() const
    {
        QList<QDBusObjectPath> result;
        // The property lists the paths in QMap key order, not in the order the lines were made.
        for (const QString &path : active.keys())
            result << QDBusObjectPath(path);
        return result;
    }

    // A line as NetworkManager shows it, made by this test or by "another program".
    QString addActive(const QString &profilePath, uint state)
    {
        // profilePath must be a key in profiles, because the line copies its id and type from that
        // profile.
        const MockProfile *profile = profiles.value(profilePath);
        // The counter is incremented before use, so the first line is ActiveConnection/1 and paths
        // are never reused, even after a line is removed.
        const QString path = QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/%1").arg(++m_next);
        auto *line = new MockActive(profile->id(), profile->type(), state, profilePath);
        line->setParent(this);
        active.insert(path, line);
        // Slots are not exported, so a line can only be read and listened to; that is enough for
        // the backend's properties and StateChanged.
        m_bus.registerObject(path, line, QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSignals);
        return path;
    }

    // The line leaves the list of active connections. Its object stays on the bus (as it does
    // for a moment with NetworkManager), so that the signal it has just sent still goes out.
    void removeActive(const QString &path)
    {
        // Taken objects keep the manager as their parent, so they are deleted together with it.
        gone.append(active.take(path));
    }
    QList<MockActive *> gone;

public slots:
    QDBusObjectPath ActivateConnection(const QDBusObjectPath &connection, const QDBusObjectPath &device,
                                       const QDBusObjectPath &detail)
    {
        Q_UNUSED(device);
        Q_UNUSED(detail);
        QString refusal;
        {
            QMutexLocker lock(&m_record.mutex);
            m_record.activated << connection.path();
            refusal = m_record.refuseActivation;
        }
        // A set refusal wins over a known profile; either way the rejected path is still logged in
        // activated before the check.
        if (!refusal.isEmpty() || !profiles.contains(connection.path())) {
            sendErrorReply(QStringLiteral("org.freedesktop.NetworkManager.PermissionDenied"),
                           refusal.isEmpty() ? QStringLiteral("unknown profile") : refusal);
            // With an error reply already sent, QtDBus discards this empty return value.
            return {};
        }
        // A new line starts in state 1, and only lineChanges or DeactivateConnection move it on.
        return QDBusObjectPath(addActive(connection.path(), 1));
    }

    // The path is logged even when no such line exists; an unknown path has no further effect.
    void DeactivateConnection(const QDBusObjectPath &line)
    {
        {
            QMutexLocker lock(&m_record.mutex);
            m_record.deactivated << line.path();
        }
        if (MockActive *found = active.value(line.path())) {
            // Like lineChanges, this emits state 4 first and then drops the line, so the backend
            // sees the signal before the line leaves ActiveConnections.
            found->change(4, 2);
            removeActive(line.path());
        }
    }

private:
    QDBusConnection m_bus;
    Record &m_record;
    int m_next = 0;
};

// A private bus with the NetworkManager stand-in on it.
class MockNetworkManager
{
public:
    MockNetworkManager()
    {
        // On failure the constructor stops early. problem() is then non-null, and the test has to
        // skip before it calls publish, manager or onServiceThread.
        if (!m_bus.problem().isEmpty()) {
            // The text is copied into a member, so the const char pointer handed out by problem()
            // stays valid as long as this object.
            m_problemText = m_bus.problem().toUtf8();
            m_problem = m_problemText.constData();
            return;
        }
        m_address = m_bus.address();
        // This lets QtDBus marshal the nested string-to-map type that GetSettings, GetSecrets and
        // UpdateUnsaved carry.
        qDBusRegisterMetaType<ProfileSettings>();
        // The stand-in's slots name the type; QtDBus looks their parameters up by that name.
        qRegisterMetaType<ProfileSettings>("ProfileSettings");
        m_service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("nm-stand-in")));
        if (!m_service->isConnected()) {
            m_problem = "cannot connect to the private bus";
            return;
        }
        // A plain object living on m_thread; it is only the target of onServiceThread's
        // invokeMethod calls.
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.start();
    }

    ~MockNetworkManager()
    {
        // m_manager is non-null only after publish(). The objects are deleted on the thread they
        // were moved to, before the thread is stopped.
        if (m_manager)
            onServiceThread([this] {
                delete m_manager;
                delete m_settings;
                delete m_device;
                qDeleteAll(m_profiles);
            });
        m_thread.quit();
        m_thread.wait();
        delete m_context;
        if (m_service) {
            // Our QDBusConnection handle is dropped first, then the named connection is closed.
            m_service.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("nm-stand-in"));
        }
    }

    const char *problem() const { return m_problem; }
    QString address() const { return m_address; }
    Record &record() { return m_record; }
    MockManager &manager() { return *m_manager; }

    // Runs the work on the stand-in's thread and waits for it.
    void onServiceThread(const std::function<void()> &work)
    {
        // The call blocks until the work has run on m_thread, so it must not be made from m_thread
        // itself, where it would wait forever.
        QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
    }

    void addProfile(const ProfileSettings &settings, const ProfileSettings &secrets = {})
    {
        // Paths count up from Settings/1 in the order profiles are added, so profilePath(0) is the
        // first profile added.
        const QString path = QStringLiteral("/org/freedesktop/NetworkManager/Settings/%1").arg(m_profiles.size() + 1);
        auto *profile = new MockProfile(settings, secrets, m_record);
        profile->moveToThread(&m_thread);
        m_profiles.append(profile);
        m_profilePaths.append(path);
        // Profiles are registered from the calling thread; they export only slots and have no
        // signals to relay.
        m_service->registerObject(path, profile, QDBusConnection::ExportAllSlots);
    }
    QString profilePath(int index) const { return m_profilePaths.at(index); }

    // Puts the service on the bus with the profiles added so far.
    bool publish()
    {
        m_settings = new MockSettings;
        // ListConnections keeps the order of addProfile, and the test expects entries() in that
        // order with the non-dial-up types left out.
        for (const QString &path : std::as_const(m_profilePaths))
            m_settings->paths << QDBusObjectPath(path);
        m_manager = new MockManager(*m_service, m_record);
        for (int i = 0; i < m_profiles.size(); ++i)
            m_manager->profiles.insert(m_profilePaths.at(i), m_profiles.at(i));
        m_device = new MockDevice;
        // The objects move to the service thread before registration, so their slots run there and
        // not on the blocked test thread.
        for (QObject *object : std::initializer_list<QObject *>{m_settings, m_manager, m_device})
            object->moveToThread(&m_thread);
        // Registered from the objects' own thread, where QtDBus relays their signals.
        bool registered = false;
        onServiceThread([this, &registered] {
            const auto all = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                           | QDBusConnection::ExportAllSignals;
            registered =
                m_service->registerObject(QStringLiteral("/org/freedesktop/NetworkManager/Settings"), m_settings, all)
                && m_service->registerObject(QStringLiteral("/org/freedesktop/NetworkManager"), m_manager, all)
                && m_service->registerObject(kDevicePath, m_device, all);
        });
        // The bus name is claimed last, once every object path is already served.
        return registered && m_service->registerService(kService);
    }

    void deviceChanges(uint newState, uint oldState, uint reason)
    {
        // The signal is emitted on the service thread, so the backend sees it only when its own
        // event loop runs, as waitFor does.
        onServiceThread([=, this] { m_device->change(newState, oldState, reason); });
    }
    void lineChanges(const QString &path, uint state, uint reason)
    {
        onServiceThread([=, this] {
            if (MockActive *line = m_manager->active.value(path)) {
                line->change(state, reason);
                // State 4 also removes the line, as DeactivateConnection does, after its signal
                // has gone out.
                if (state == 4)
                    m_manager->removeActive(path);
            }
        });
    }
    QString lastActivePath()
    {
        QString path;
        // QMap orders these path keys as strings, so lastKey is the newest line only while the
        // counter stays below 10; this test makes at most four lines.
        onServiceThread([&] { path = m_manager->active.isEmpty() ? QString() : m_manager->active.lastKey(); });
        return path;
    }

private:
    const char *m_problem = nullptr;
    QByteArray m_problemText;
    test::PrivateSessionBus m_bus;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_service;
    QThread m_thread;
    QObject *m_context = nullptr; // lives on the stand-in's thread
    Record m_record;
    QList<MockProfile *> m_profiles;
    QStringList m_profilePaths;
    MockSettings *m_settings = nullptr;
    MockManager *m_manager = nullptr;
    MockDevice *m_device = nullptr;
};

ProfileSettings profile(const QString &id, const QString &type, const ProfileSettings &sections = {})
{
    // A "connection" entry in sections is overwritten, so id and type always come from the first
    // two arguments.
    ProfileSettings settings = sections;
    settings.insert(QStringLiteral("connection"), {{QStringLiteral("id"), id}, {QStringLiteral("type"), type}});
    return settings;
}

TEST(NetworkManagerDialUp, OnlyModemAndPppProfilesCountAsDialUpLines)
{
    // The second field matters only for bluetooth profiles: "dun" counts as dial-up and "panu"
    // does not.
    const struct
    {
        const char *type;
        const char *bluetooth;
        bool dialUp;
    } cases[] = {
        {"gsm", "", true},       {"cdma", "", true},       {"pppoe", "", true},
        {"adsl", "", true},      {"bluetooth", "dun", true}, {"bluetooth", "panu", false},
        {"802-3-ethernet", "", false}, {"802-11-wireless", "", false}, {"vpn", "", false},
        {"wireguard", "", false}, {"", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NetworkManagerDialUp::isDialUpType(QLatin1String(c.type), QLatin1String(c.bluetooth)), c.dialUp)
            << c.type << ' ' << c.bluetooth;
}

TEST(NetworkManagerDialUp, IsNotAvailableWithoutABusOrWithoutNetworkManager)
{
    const auto application = applicationIfNone();

    // Each call goes through every public operation on one backend: nothing is listed, attach does
    // nothing, dial fails with state Failed and a non-empty status, and hangUp must not fail.
    const auto expectNothing = [](NetworkManagerDialUp &backend) {
        EXPECT_FALSE(backend.available());
        EXPECT_TRUE(backend.entries().isEmpty());
        EXPECT_TRUE(backend.activeConnections().isEmpty());
        EXPECT_TRUE(backend.storedCredentials(QStringLiteral("Modem")).user.isEmpty());
        backend.attach(QStringLiteral("Modem"));
        EXPECT_FALSE(backend.dial(QStringLiteral("Modem"), QStringLiteral("anna"), QStringLiteral("geheim")));
        EXPECT_EQ(backend.connectState(), DialUpState::Failed);
        EXPECT_FALSE(backend.statusText().isEmpty());
        backend.hangUp();
    };

    {
        SCOPED_TRACE("a bus that is not connected");
        // A connection object for a name that was never connected, so the backend has no bus at
        // all.
        NetworkManagerDialUp backend(QDBusConnection(QStringLiteral("loftwing-no-bus")));
        expectNothing(backend);
    }

    const QDBusConnection system = QDBusConnection::systemBus();
    // The system bus is checked only when it has no NetworkManager, because on a machine that has
    // one the backend would find real profiles.
    const bool systemHasNetworkManager =
        system.isConnected() && system.interface() && system.interface()->isServiceRegistered(kService).value();
    if (!systemHasNetworkManager) {
        SCOPED_TRACE("the system bus of this machine (no NetworkManager)");
        NetworkManagerDialUp backend;
        expectNothing(backend);
    }

    MockNetworkManager bus;
    if (bus.problem())
        GTEST_SKIP() << "no private bus: " << bus.problem();
    {
        SCOPED_TRACE("a bus without NetworkManager");
        // A live private bus with nobody holding the NetworkManager name, because publish() is
        // never called.
        NetworkManagerDialUp backend(QDBusConnection::connectToBus(bus.address(), QStringLiteral("client-empty")));
        expectNothing(backend);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("client-empty"));
}

TEST(NetworkManagerDialUp, ListsDialsFollowsAndHangsUpThroughNetworkManager)
{
    const auto application = applicationIfNone();
    MockNetworkManager nm;
    if (nm.problem())
        GTEST_SKIP() << "no private bus: " << nm.problem();

    // The dns list is a value the backend does not interpret; the update check below requires that
    // it comes back with the same D-Bus type and contents.
    const QVariantMap ipv4{{QStringLiteral("method"), QStringLiteral("auto")},
                           {QStringLiteral("dns"), QVariant::fromValue(QList<uint>{0x08080808u})}};
    nm.addProfile(profile(QStringLiteral("Modem"), QStringLiteral("gsm"),
                          {{QStringLiteral("gsm"), {{QStringLiteral("apn"), QStringLiteral("internet")}}},
                           {QStringLiteral("ipv4"), ipv4}}),
                  {{QStringLiteral("gsm"), {{QStringLiteral("pin"), QStringLiteral("1234")}}}});
    nm.addProfile(profile(QStringLiteral("Büro-LAN"), QStringLiteral("802-3-ethernet")));
    // This profile's user name lives in settings and its password in secrets, so storedCredentials
    // has to read both to fill dsl.
    nm.addProfile(profile(QStringLiteral("DSL"), QStringLiteral("pppoe"),
                          {{QStringLiteral("pppoe"), {{QStringLiteral("username"), QStringLiteral("dsl-user")}}}}),
                  {{QStringLiteral("pppoe"), {{QStringLiteral("password"), QStringLiteral("dsl-pw")}}}});
    nm.addProfile(profile(QStringLiteral("WLAN"), QStringLiteral("802-11-wireless")));
    nm.addProfile(profile(QStringLiteral("Handy"), QStringLiteral("bluetooth"),
                          {{QStringLiteral("bluetooth"), {{QStringLiteral("type"), QStringLiteral("dun")}}},
                           {QStringLiteral("gsm"), {}}}));
    nm.addProfile(profile(QStringLiteral("Kopfhörer"), QStringLiteral("bluetooth"),
                          {{QStringLiteral("bluetooth"), {{QStringLiteral("type"), QStringLiteral("panu")}}}}));
    nm.addProfile(profile(QStringLiteral("UMTS"), QStringLiteral("cdma")));
    ASSERT_TRUE(nm.publish());

    NetworkManagerDialUp backend(QDBusConnection::connectToBus(nm.address(), QStringLiteral("client")));
    int announced = 0;
    // announced counts stateChanged emissions so the test can see that dial announces the change
    // synchronously.
    QObject::connect(&backend, &DialUpBackend::stateChanged, [&] { ++announced; });
    ASSERT_TRUE(backend.available());
    EXPECT_EQ(backend.entries(), (QStringList{QStringLiteral("Modem"), QStringLiteral("DSL"), QStringLiteral("Handy"),
                                              QStringLiteral("UMTS")}));
    // The DSL credentials come from the pppoe section of GetSettings and of GetSecrets.
    const DialUpCredentials dsl = backend.storedCredentials(QStringLiteral("DSL"));
    EXPECT_EQ(dsl.user, QStringLiteral("dsl-user"));
    EXPECT_EQ(dsl.password, QStringLiteral("dsl-pw"));
    EXPECT_TRUE(backend.activeConnections().isEmpty());

    // Dialling puts the given user and password into the profile in memory, then activates it.
    ASSERT_TRUE(backend.dial(QStringLiteral("Modem"), QStringLiteral("anna"), QStringLiteral("geheim")));
    EXPECT_EQ(backend.connectState(), DialUpState::Preparing);
    EXPECT_GE(announced, 1);
    {
        QMutexLocker lock(&nm.record().mutex);
        // Exactly one activation, for profile 0 (Modem); the single update below shows that one
        // UpdateUnsaved came with it.
        EXPECT_EQ(nm.record().activated, QStringList{nm.profilePath(0)});
        ASSERT_EQ(nm.record().updates.size(), 1);
        const ProfileSettings update = nm.record().updates.first();
        const QVariantMap gsm = update.value(QStringLiteral("gsm"));
        EXPECT_EQ(gsm.value(QStringLiteral("username")).toString(), QStringLiteral("anna"));
        EXPECT_EQ(gsm.value(QStringLiteral("password")).toString(), QStringLiteral("geheim"));
        // password-flags 0 goes in with the password, next to the stored pin and apn, as the
        // checks below require.
        EXPECT_EQ(gsm.value(QStringLiteral("password-flags")).toUInt(), 0u);
        EXPECT_EQ(gsm.value(QStringLiteral("pin")).toString(), QStringLiteral("1234")) << "other secrets stay";
        EXPECT_EQ(gsm.value(QStringLiteral("apn")).toString(), QStringLiteral("internet"));
        EXPECT_EQ(update.value(QStringLiteral("ipv4")).value(QStringLiteral("method")).toString(), QStringLiteral("auto"));
        EXPECT_EQ(qdbus_cast<QList<uint>>(update.value(QStringLiteral("ipv4")).value(QStringLiteral("dns"))),
                  QList<uint>{0x08080808u})
            << "values the program does not know go back unchanged";
    }
    // The line made by ActivateConnection is listed by its profile's id, so names come from the
    // profile and not from the line's path.
    EXPECT_EQ(backend.activeConnections(), QStringList{QStringLiteral("Modem")});
    // This is read at once, while the Modem line is the newest one.
    const QString modemLine = nm.lastActivePath();

    // The backend is expected to read device state 50 as Dialling and 70 as Authenticating, and
    // line state 2 as Connected.
    nm.deviceChanges(50, 40, 0);
    EXPECT_TRUE(waitFor([&] { return backend.connectState() == DialUpState::Dialling; }));
    EXPECT_EQ(backend.statusText(), QStringLiteral("Verbindung wird aufgebaut"));
    nm.deviceChanges(70, 50, 0);
    EXPECT_TRUE(waitFor([&] { return backend.connectState() == DialUpState::Authenticating; }));
    nm.lineChanges(modemLine, 2, 1);
    EXPECT_TRUE(waitFor([&] { return backend.connectState() == DialUpState::Connected; }));
    EXPECT_EQ(backend.statusText(), QStringLiteral("Verbunden"));

    backend.hangUp();
    EXPECT_EQ(backend.connectState(), DialUpState::Disconnected);
    EXPECT_EQ(backend.statusText(), QStringLiteral("Nicht verbunden"));
    {
        QMutexLocker lock(&nm.record().mutex);
        // hangUp deactivates exactly the Modem line and no other path.
        EXPECT_EQ(nm.record().deactivated, QStringList{modemLine});
    }
    EXPECT_TRUE(backend.activeConnections().isEmpty());

    // Without a user name and password the profile is dialled as it is; the device fails.
    ASSERT_TRUE(backend.dial(QStringLiteral("DSL"), QString(), QString()));
    // The device reports 120 with reason 14, which the backend has to turn into Failed with a PPP
    // and login reason in the status.
    nm.deviceChanges(120, 70, 14);
    EXPECT_TRUE(waitFor([&] { return backend.connectState() == DialUpState::Failed; }));
    EXPECT_EQ(backend.statusText(), QStringLiteral("Anwahl fehlgeschlagen: PPP-Fehler, Anmeldung fehlgeschlagen"));
    // Deactivating the failed line afterwards must not replace the Failed state or its text.
    nm.lineChanges(nm.lastActivePath(), 4, 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.connectState(), DialUpState::Failed) << "the failure stays readable";
    {
        QMutexLocker lock(&nm.record().mutex);
        // Still one update, from Modem: dialling with an empty user and password sends no
        // UpdateUnsaved.
        EXPECT_EQ(nm.record().updates.size(), 1);
    }

    // A line that goes down while dialling, without a word from its device.
    ASSERT_TRUE(backend.dial(QStringLiteral("DSL"), QString(), QString()));
    // The newest line is the second DSL line; state 4 with reason 10 and no device signal has to
    // end in Failed by itself.
    nm.lineChanges(nm.lastActivePath(), 4, 10);
    EXPECT_TRUE(waitFor([&] { return backend.connectState() == DialUpState::Failed; }));
    EXPECT_EQ(backend.statusText(), QStringLiteral("Anwahl fehlgeschlagen: Anmeldung fehlgeschlagen"));

    // Refused or unknown: the dial does not start.
    {
        QMutexLocker lock(&nm.record().mutex);
        // This is set under the mutex because ActivateConnection reads it on the service thread;
        // it stays set for the rest of the test.
        nm.record().refuseActivation = QStringLiteral("Keine Berechtigung");
    }
    EXPECT_FALSE(backend.dial(QStringLiteral("UMTS"), QString(), QString()));
    EXPECT_EQ(backend.connectState(), DialUpState::Failed);
    // The error text from the D-Bus reply appears in the status after the fixed prefix.
    EXPECT_EQ(backend.statusText(), QStringLiteral("Anwahl konnte nicht gestartet werden: Keine Berechtigung"));
    // Büro-LAN is an ethernet profile, so it is not among the entries and the status reports it as
    // missing.
    EXPECT_FALSE(backend.dial(QStringLiteral("Büro-LAN"), QString(), QString()));
    EXPECT_EQ(backend.statusText(), QStringLiteral("Die DFÜ-Verbindung Büro-LAN gibt es nicht"));

    // A line made by another program is followed when attached.
    QString otherLine;
    // The line is made directly on the service thread, without ActivateConnection, so the refusal
    // does not apply; index 4 is Handy, and state 2 makes it already up.
    nm.onServiceThread([&] { otherLine = nm.manager().addActive(nm.profilePath(4), 2); });
    EXPECT_EQ(backend.activeConnections(), QStringList{QStringLiteral("Handy")});
    backend.attach(QStringLiteral("Handy"));
    // attach reads the line's current state, so Connected holds right away without waiting for a
    // signal.
    EXPECT_EQ(backend.connectState(), DialUpState::Connected);
    // Reason 3 on state 4 has to end as Disconnected, not Failed, and the line leaves the list.
    nm.lineChanges(otherLine, 4, 3);
    EXPECT_TRUE(waitFor([&] { return backend.connectState() == DialUpState::Disconnected; }));
    EXPECT_TRUE(backend.activeConnections().isEmpty());
}

} // namespace

#include "networkmanagerdialup_test.moc"
