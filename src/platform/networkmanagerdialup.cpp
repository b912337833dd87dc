/*
 * Drives dial-up lines (mobile broadband, Bluetooth DUN, PPPoE, ADSL) through NetworkManager and
 * reports their progress as a DialUpState plus a status text. profiles and activeLines list
 * NetworkManager's saved and active connections and keep only the dial-up types; entries,
 * storedCredentials and activeConnections are views on these two. dial can write the user name and
 * password into the profile in memory, then activates it and follows the new active connection,
 * while attach follows a line that is already up. While a line is followed, StateChanged signals
 * from the active connection, and during a dial from its devices, are matched against m_activePath
 * and m_devicePaths, and a 500 ms poll of the State property backs them up. Every change ends in
 * setState.
 */
#include "platform/networkmanagerdialup.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QVariantMap>

namespace loftwing {

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kSettings = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kConnection = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kActive = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kStateChanged = QStringLiteral("StateChanged");

// NetworkManager must answer within this time; the watch asks once a second.
constexpr int kCallTimeoutMs = 2000;
// While a line is followed its state is also read this often, in case a signal was missed.
constexpr int kPollMs = 500;

// NMActiveConnectionState
constexpr uint kActiveActivating = 1;
constexpr uint kActiveActivated = 2;
constexpr uint kActiveDeactivating = 3;
constexpr uint kActiveDeactivated = 4;

// NMDeviceState
constexpr uint kDevicePrepare = 40;
constexpr uint kDeviceConfig = 50;
constexpr uint kDeviceNeedAuth = 60;
constexpr uint kDeviceIpConfig = 70;
constexpr uint kDeviceIpCheck = 80;
constexpr uint kDeviceSecondaries = 90;
constexpr uint kDeviceDeactivating = 110;
constexpr uint kDeviceFailed = 120;

// The settings of a profile: section name -> property name -> value ("a{sa{sv}}").
using ProfileSettings = QMap<QString, QVariantMap>;

// Every NetworkManager call goes through here and blocks for at most kCallTimeoutMs. A timeout
// comes back as an error message, which failed() reports.
QDBusMessage callManager(const QDBusConnection &bus, const QString &path, const QString &interface,
                         const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, kCallTimeoutMs);
}

// Error replies and timed-out calls both count as failed; only a proper method reply passes.
bool failed(const QDBusMessage &reply)
{
    return reply.type() != QDBusMessage::ReplyMessage;
}

// A property of a NetworkManager object; invalid when it cannot be read.
QVariant readProperty(const QDBusConnection &bus, const QString &path, const QString &interface, const QString &name)
{
    // Properties.Get returns the value wrapped in a D-Bus variant, which is unwrapped below.
    const QDBusMessage reply = callManager(bus, path, kProperties, QStringLiteral("Get"), {interface, name});
    if (failed(reply) || reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

// Turns an "ao" value into plain path strings, keeping NetworkManager's order.
QStringList objectPaths(const QVariant &value)
{
    QStringList paths;
    for (const QDBusObjectPath &path : qdbus_cast<QList<QDBusObjectPath>>(value))
        paths << path.path();
    return paths;
}

// An empty map means the profile could not be read. Callers then see no type and no section, and
// applyCredentials gives up.
ProfileSettings profileSettings(const QDBusConnection &bus, const QString &path)
{
    const QDBusMessage reply = callManager(bus, path, kConnection, QStringLiteral("GetSettings"));
    if (failed(reply) || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<ProfileSettings>(reply.arguments().constFirst());
}

// GetSecrets asks for one section only, for example "gsm". The result has the same a{sa{sv}} shape
// as GetSettings but holds only the secret keys.
ProfileSettings profileSecrets(const QDBusConnection &bus, const QString &path, const QString &section)
{
    const QDBusMessage reply = callManager(bus, path, kConnection, QStringLiteral("GetSecrets"), {section});
    if (failed(reply) || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<ProfileSettings>(reply.arguments().constFirst());
}

// The section of a profile that holds the user name and password of its line.
QString credentialSection(const ProfileSettings &settings, const QString &type)
{
    // Bluetooth DUN profiles keep the credentials in their modem section: "cdma" if the profile
    // has one, otherwise "gsm". Every other type names its own section, for example "pppoe".
    if (type == QLatin1String("bluetooth"))
        return settings.contains(QStringLiteral("cdma")) ? QStringLiteral("cdma") : QStringLiteral("gsm");
    return type;
}

} // namespace

NetworkManagerDialUp::NetworkManagerDialUp(QObject *parent)
    : NetworkManagerDialUp(QDBusConnection::systemBus(), parent)
{
}

NetworkManagerDialUp::NetworkManagerDialUp(const QDBusConnection &bus, QObject *parent)
    : DialUpBackend(parent), m_bus(bus), m_status(dialupstate::text(DialUpState::Disconnected))
{
    // Must be registered before qdbus_cast and QVariant::fromValue can marshal ProfileSettings for
    // GetSettings, GetSecrets and UpdateUnsaved.
    qDBusRegisterMetaType<ProfileSettings>();
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &NetworkManagerDialUp::poll);
    const QDBusConnectionInterface *daemon = m_bus.isConnected() ? m_bus.interface() : nullptr;
    // Checked only here. A NetworkManager that starts later is not noticed, so the listings stay
    // empty and dial fails.
    m_available = daemon && daemon->isServiceRegistered(kService).value();
    if (!m_available)
        return;
    // One subscription each, for every line and device, for the life of the backend; the slots
    // keep to the line followed. A subscription per line would come too late for a line that
    // changes right after it was activated.
    m_bus.connect(kService, QString(), kActive, kStateChanged, this,
                  SLOT(onActiveStateChanged(uint, uint, QDBusMessage)));
    // An empty path subscribes to the signal from every object. onActiveStateChanged and
    // onDeviceStateChanged pick out the followed ones.
    m_bus.connect(kService, QString(), kDevice, kStateChanged, this,
                  SLOT(onDeviceStateChanged(uint, uint, uint, QDBusMessage)));
}

NetworkManagerDialUp::~NetworkManagerDialUp()
{
    // Stops the poll timer. No DeactivateConnection is sent, so a followed line stays up.
    unfollow();
}

// For example, ("bluetooth", "dun") is dial-up, while ("bluetooth", "panu") and
// ("802-11-wireless", "") are not.
bool NetworkManagerDialUp::isDialUpType(const QString &connectionType, const QString &bluetoothType)
{
    if (connectionType == QLatin1String("bluetooth"))
        return bluetoothType == QLatin1String("dun");
    return connectionType == QLatin1String("gsm") || connectionType == QLatin1String("cdma")
        || connectionType == QLatin1String("pppoe") || connectionType == QLatin1String("adsl");
}

// The numbers are NMDeviceState values. 10, 20, 30 and 100 have no named constant because no code
// here branches on them.
QString NetworkManagerDialUp::deviceStateText(uint state)
{
    switch (state) {
    case 10: return QStringLiteral("Gerät nicht verwaltet");
    case 20: return QStringLiteral("Gerät nicht verfügbar");
    case 30: return QStringLiteral("Nicht verbunden");
    case kDevicePrepare: return QStringLiteral("Gerät wird vorbereitet");
    case kDeviceConfig: return QStringLiteral("Verbindung wird aufgebaut");
    case kDeviceNeedAuth: return QStringLiteral("Anmeldedaten werden benötigt");
    case kDeviceIpConfig: return QStringLiteral("Anmeldung, IP-Adresse wird angefordert");
    case kDeviceIpCheck: return QStringLiteral("Verbindung wird geprüft");
    case kDeviceSecondaries: return QStringLiteral("Weitere Verbindungen werden aufgebaut");
    case 100: return QStringLiteral("Verbunden");
    case kDeviceDeactivating: return QStringLiteral("Verbindung wird getrennt");
    case kDeviceFailed: return QStringLiteral("Fehler");
    default: return QStringLiteral("Unbekannter Zustand");
    }
}

// The empty text for reason 0 lets callers leave out the ": " part. Reasons not in the list still
// show their number, for example "Fehler Nr. 9".
QString NetworkManagerDialUp::deviceReasonText(uint reason)
{
    switch (reason) {
    case 0: return {};
    case 1: return QStringLiteral("Unbekannter Fehler");
    case 4: return QStringLiteral("Das Gerät konnte nicht eingerichtet werden");
    case 5: return QStringLiteral("Keine IP-Adresse erhalten");
    case 7: return QStringLiteral("Benutzername oder Passwort fehlt");
    case 12: return QStringLiteral("PPP konnte nicht gestartet werden");
    case 13: return QStringLiteral("PPP-Verbindung getrennt");
    case 14: return QStringLiteral("PPP-Fehler, Anmeldung fehlgeschlagen");
    case 23: return QStringLiteral("Modem besetzt");
    case 24: return QStringLiteral("Kein Wählton");
    case 25: return QStringLiteral("Keine Verbindung (kein Träger)");
    case 26: return QStringLiteral("Zeitüberschreitung beim Wählen");
    case 27: return QStringLiteral("Wählen fehlgeschlagen");
    case 28: return QStringLiteral("Modem konnte nicht initialisiert werden");
    case 29: return QStringLiteral("Zugangspunkt (APN) konnte nicht gewählt werden");
    case 30: return QStringLiteral("Keine Netzsuche");
    case 31: return QStringLiteral("Anmeldung im Mobilfunknetz verweigert");
    case 32: return QStringLiteral("Zeitüberschreitung bei der Netzanmeldung");
    case 33: return QStringLiteral("Netzanmeldung fehlgeschlagen");
    case 34: return QStringLiteral("PIN-Prüfung fehlgeschlagen");
    case 36: return QStringLiteral("Gerät entfernt");
    case 38: return QStringLiteral("Verbindungsprofil entfernt");
    case 39: return QStringLiteral("Vom Benutzer getrennt");
    case 43: return QStringLiteral("Kein Modem gefunden");
    case 44: return QStringLiteral("Bluetooth-Verbindung fehlgeschlagen");
    case 45: return QStringLiteral("Keine SIM-Karte eingelegt");
    case 46: return QStringLiteral("SIM-PIN erforderlich");
    case 47: return QStringLiteral("SIM-PUK erforderlich");
    case 48: return QStringLiteral("Falsche SIM-Karte");
    case 52: return QStringLiteral("ModemManager nicht verfügbar");
    case 57: return QStringLiteral("Modemfehler");
    case 59: return QStringLiteral("Falsche SIM-PIN");
    default: return QStringLiteral("Fehler Nr. ") + QString::number(reason);
    }
}

// Here it is reason 1 that has no text. takeActiveState falls back to this text when the device
// gave no reason or only reason 1.
QString NetworkManagerDialUp::activeReasonText(uint reason)
{
    switch (reason) {
    case 0: return QStringLiteral("Unbekannter Grund");
    case 1: return {};
    case 2: return QStringLiteral("Vom Benutzer getrennt");
    case 3: return QStringLiteral("Gerät getrennt");
    case 4: return QStringLiteral("Dienst beendet");
    case 5: return QStringLiteral("Ungültige IP-Konfiguration");
    case 6: return QStringLiteral("Zeitüberschreitung beim Verbindungsaufbau");
    case 7: return QStringLiteral("Dienst startete nicht rechtzeitig");
    case 8: return QStringLiteral("Dienst konnte nicht gestartet werden");
    case 9: return QStringLiteral("Benutzername oder Passwort fehlt");
    case 10: return QStringLiteral("Anmeldung fehlgeschlagen");
    case 11: return QStringLiteral("Verbindungsprofil entfernt");
    case 12: return QStringLiteral("Abhängige Verbindung fehlgeschlagen");
    case 13: return QStringLiteral("Gerät konnte nicht eingerichtet werden");
    case 14: return QStringLiteral("Gerät entfernt");
    default: return QStringLiteral("Grund Nr. ") + QString::number(reason);
    }
}

QList<NetworkManagerDialUp::Profile> NetworkManagerDialUp::profiles()
{
    QList<Profile> result;
    if (!m_available)
        return result;
    // Lists every saved profile, and each is then read with a GetSettings call of its own, so the
    // number of blocking calls grows with the number of profiles.
    const QDBusMessage reply = callManager(m_bus, kSettingsPath, kSettings, QStringLiteral("ListConnections"));
    if (failed(reply) || reply.arguments().isEmpty())
        return result;
    for (const QString &path : objectPaths(reply.arguments().constFirst())) {
        const ProfileSettings settings = profileSettings(m_bus, path);
        const QVariantMap connection = settings.value(QStringLiteral("connection"));
        const QString type = connection.value(QStringLiteral("type")).toString();
        // A missing section comes back as an empty map, so a profile that is not Bluetooth just
        // gives an empty Bluetooth type.
        const QString bluetoothType = settings.value(QStringLiteral("bluetooth")).value(QStringLiteral("type")).toString();
        if (isDialUpType(type, bluetoothType))
            result.append({path, connection.value(QStringLiteral("id")).toString(), type});
    }
    return result;
}

QList<NetworkManagerDialUp::ActiveLine> NetworkManagerDialUp::activeLines()
{
    QList<ActiveLine> result;
    if (!m_available)
        return result;
    for (const QString &path :
         objectPaths(readProperty(m_bus, kManagerPath, kManager, QStringLiteral("ActiveConnections")))) {
        // One GetAll per active connection. A connection that vanished between the two calls fails
        // here and is skipped.
        const QDBusMessage reply = callManager(m_bus, path, kProperties, QStringLiteral("GetAll"), {kActive});
        if (failed(reply) || reply.arguments().isEmpty())
            continue;
        const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        ActiveLine line;
        line.path = path;
        line.id = properties.value(QStringLiteral("Id")).toString();
        line.state = properties.value(QStringLiteral("State")).toUInt();
        line.profilePath = qdbus_cast<QDBusObjectPath>(properties.value(QStringLiteral("Connection"))).path();
        const QString type = properties.value(QStringLiteral("Type")).toString();
        QString bluetoothType;
        // Only Bluetooth needs this extra call, because bluetooth.type is read from the profile
        // while the rest comes from the active connection.
        if (type == QLatin1String("bluetooth"))
            bluetoothType = profileSettings(m_bus, line.profilePath)
                                .value(QStringLiteral("bluetooth"))
                                .value(QStringLiteral("type"))
                                .toString();
        // Fully deactivated lines are left out; activating and deactivating ones are listed.
        if (isDialUpType(type, bluetoothType) && line.state != kActiveDeactivated)
            result.append(line);
    }
    return result;
}

QStringList NetworkManagerDialUp::entries()
{
    QStringList names;
    for (const Profile &profile : profiles())
        names << profile.id;
    return names;
}

DialUpCredentials NetworkManagerDialUp::storedCredentials(const QString &entry)
{
    // The first profile with that id wins. An unknown entry gives empty credentials.
    for (const Profile &profile : profiles()) {
        if (profile.id != entry)
            continue;
        const ProfileSettings settings = profileSettings(m_bus, profile.path);
        const QString section = credentialSection(settings, profile.type);
        DialUpCredentials credentials;
        credentials.user = settings.value(section).value(QStringLiteral("username")).toString();
        // The password comes from a separate GetSecrets call on the same section; the settings
        // read above are used only for the user name.
        credentials.password =
            profileSecrets(m_bus, profile.path, section).value(section).value(QStringLiteral("password")).toString();
        return credentials;
    }
    return {};
}

QStringList NetworkManagerDialUp::activeConnections()
{
    QStringList names;
    for (const ActiveLine &line : activeLines())
        names << line.id;
    return names;
}

void NetworkManagerDialUp::attach(const QString &entry)
{
    for (const ActiveLine &line : activeLines()) {
        if (line.id == entry) {
            // The state of an earlier line is not this one's.
            m_state = DialUpState::Disconnected;
            // m_state was set directly, without setState, so the first polled state is compared
            // against Disconnected and an activating line is reported as Preparing. dialling is
            // false, so device signals are ignored for an attached line.
            follow(line.path, false);
            return;
        }
    }
    // No active line has that name: stop following and report Disconnected.
    unfollow();
    setState(DialUpState::Disconnected, dialupstate::text(DialUpState::Disconnected));
}

// Changes the profile only in NetworkManager's memory, through UpdateUnsaved.
bool NetworkManagerDialUp::applyCredentials(const Profile &profile, const QString &user, const QString &password)
{
    ProfileSettings settings = profileSettings(m_bus, profile.path);
    if (settings.isEmpty())
        return false;
    const QString section = credentialSection(settings, profile.type);
    QVariantMap part = settings.value(section);
    // The section's other secrets (a PIN, say) must survive the update.
    const QVariantMap secrets = profileSecrets(m_bus, profile.path, section).value(section);
    for (auto it = secrets.cbegin(); it != secrets.cend(); ++it)
        part.insert(it.key(), it.value());
    bool changed = false;
    // An empty user or password leaves the profile's value alone, and an equal one changes
    // nothing. If neither changes, no update is sent and the result is true.
    if (!user.isEmpty() && part.value(QStringLiteral("username")).toString() != user) {
        part.insert(QStringLiteral("username"), user);
        changed = true;
    }
    if (!password.isEmpty() && part.value(QStringLiteral("password")).toString() != password) {
        part.insert(QStringLiteral("password"), password);
        // Kept by NetworkManager itself for this dial, not asked from a secret agent.
        part.insert(QStringLiteral("password-flags"), QVariant::fromValue(uint(0)));
        changed = true;
    }
    if (!changed)
        return true;
    settings.insert(section, part);
    // The whole settings map is sent back, with only this section replaced.
    const QDBusMessage reply = callManager(m_bus, profile.path, kConnection, QStringLiteral("UpdateUnsaved"),
                                           {QVariant::fromValue(settings)});
    return !failed(reply);
}

bool NetworkManagerDialUp::dial(const QString &entry, const QString &user, const QString &password)
{
    // Any earlier line is let go first. Every failure below reports Failed with a German text and
    // returns false.
    unfollow();
    if (!m_available) {
        setState(DialUpState::Failed, QStringLiteral("Kein DFÜ-Netzwerk verfügbar (NetworkManager fehlt)"));
        return false;
    }
    Profile profile;
    for (const Profile &candidate : profiles()) {
        if (candidate.id == entry) {
            profile = candidate;
            break;
        }
    }
    if (profile.path.isEmpty()) {
        setState(DialUpState::Failed, QStringLiteral("Die DFÜ-Verbindung ") + entry + QStringLiteral(" gibt es nicht"));
        return false;
    }
    // When the profile cannot take them, NetworkManager asks its secret agent during the dial.
    if (!user.isEmpty() || !password.isEmpty())
        applyCredentials(profile, user, password);

    // "/" is NetworkManager's path for no object, so no specific device or specific object is
    // named for the activation.
    const QDBusObjectPath none(QStringLiteral("/"));
    const QDBusMessage reply =
        callManager(m_bus, kManagerPath, kManager, QStringLiteral("ActivateConnection"),
                    {QVariant::fromValue(QDBusObjectPath(profile.path)), QVariant::fromValue(none),
                     QVariant::fromValue(none)});
    if (failed(reply) || reply.arguments().isEmpty()) {
        // The error message is preferred; when it is empty, at least the error name is shown.
        QString reason = reply.errorMessage();
        if (reason.isEmpty())
            reason = reply.errorName();
        setState(DialUpState::Failed, QStringLiteral("Anwahl konnte nicht gestartet werden: ") + reason);
        return false;
    }
    // Cleared so that a device reason from an earlier dial cannot appear in this dial's failure
    // text.
    m_deviceReason = 0;
    setState(DialUpState::Preparing, dialupstate::text(DialUpState::Preparing));
    // The reply's first argument is the path of the new active connection. Following it with
    // dialling true also watches its devices.
    follow(qdbus_cast<QDBusObjectPath>(reply.arguments().constFirst()).path(), true);
    return true;
}

void NetworkManagerDialUp::hangUp()
{
    // Only a followed line can be hung up here; an active line that is not followed is left alone.
    if (m_activePath.isEmpty())
        return;
    const QString path = m_activePath;
    // Unfollowed before the call, so the deactivation signals that follow no longer match
    // m_activePath and cannot turn into a Failed state.
    unfollow();
    callManager(m_bus, kManagerPath, kManager, QStringLiteral("DeactivateConnection"),
                {QVariant::fromValue(QDBusObjectPath(path))});
    setState(DialUpState::Disconnected, dialupstate::text(DialUpState::Disconnected));
}

// A path of "/" stands for no object and is not followed. poll() runs once at once, so the current
// state shows without waiting for the first timer tick.
void NetworkManagerDialUp::follow(const QString &activePath, bool dialling)
{
    unfollow();
    if (activePath.isEmpty() || activePath == QLatin1String("/"))
        return;
    m_activePath = activePath;
    m_dialling = dialling;
    if (m_dialling)
        followDevices();
    m_poll.start();
    poll();
}

void NetworkManagerDialUp::followDevices()
{
    if (m_activePath.isEmpty())
        return;
    // Devices can still be empty right after activation, and poll retries while m_devicePaths is
    // empty. Paths are only ever added until unfollow clears them.
    for (const QString &device : objectPaths(readProperty(m_bus, m_activePath, kActive, QStringLiteral("Devices")))) {
        if (!m_devicePaths.contains(device))
            m_devicePaths << device;
    }
}

// m_state and m_status are left as they are; callers that need a new state set it themselves.
void NetworkManagerDialUp::unfollow()
{
    m_poll.stop();
    m_devicePaths.clear();
    m_activePath.clear();
    m_dialling = false;
}

void NetworkManagerDialUp::poll()
{
    if (m_activePath.isEmpty()) {
        m_poll.stop();
        return;
    }
    if (m_dialling && m_devicePaths.isEmpty())
        followDevices();
    // If the object is gone after NetworkManager dropped the line, Get fails and the invalid value
    // becomes Deactivated with reason 0. A dial failing this way may then read "Unbekannter
    // Grund".
    const QVariant state = readProperty(m_bus, m_activePath, kActive, QStringLiteral("State"));
    // An active connection that cannot be read any more has ended.
    takeActiveState(state.isValid() ? state.toUInt() : kActiveDeactivated, 0);
}

void NetworkManagerDialUp::onActiveStateChanged(uint state, uint reason, const QDBusMessage &message)
{
    // Signals from every active connection arrive here; only the followed one counts.
    if (!m_activePath.isEmpty() && message.path() == m_activePath)
        takeActiveState(state, reason);
}

void NetworkManagerDialUp::onDeviceStateChanged(uint newState, uint oldState, uint reason, const QDBusMessage &message)
{
    Q_UNUSED(oldState);
    // Device states matter only during a dial. After Activated or a device failure, m_dialling is
    // false and these signals are dropped.
    if (!m_dialling || !m_devicePaths.contains(message.path()))
        return;
    // Kept even for states that have no branch, so the latest device reason is what
    // takeActiveState reports if the line then ends.
    m_deviceReason = reason;
    switch (newState) {
    case kDevicePrepare: setState(DialUpState::Preparing, deviceStateText(newState)); break;
    case kDeviceConfig: setState(DialUpState::Dialling, deviceStateText(newState)); break;
    case kDeviceNeedAuth:
    case kDeviceIpConfig:
    case kDeviceIpCheck:
    case kDeviceSecondaries: setState(DialUpState::Authenticating, deviceStateText(newState)); break;
    case kDeviceDeactivating: setState(DialUpState::Disconnecting, deviceStateText(newState)); break;
    // m_dialling is set false so that the Deactivated which follows reports no second failure and
    // leaves this Failed text standing.
    case kDeviceFailed: {
        const QString why = deviceReasonText(reason);
        m_dialling = false;
        setState(DialUpState::Failed, QStringLiteral("Anwahl fehlgeschlagen") + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        break;
    }
    default: break; // "activated" and the rest: the active connection's state tells
    }
}

void NetworkManagerDialUp::takeActiveState(uint state, uint reason)
{
    switch (state) {
    case kActiveActivating:
        // A line whose device failed is on its way down, whatever it still says.
        if (!dialupstate::inProgress(m_state) && m_state != DialUpState::Failed)
            setState(DialUpState::Preparing, dialupstate::text(DialUpState::Preparing));
        break;
    case kActiveActivated:
        // Ends the dial, so device signals no longer change the state.
        m_dialling = false;
        setState(DialUpState::Connected, dialupstate::text(DialUpState::Connected));
        break;
    case kActiveDeactivating:
        // A failed dial keeps its Failed text while the line is torn down.
        if (m_state != DialUpState::Failed)
            setState(DialUpState::Disconnecting, dialupstate::text(DialUpState::Disconnecting));
        break;
    case kActiveDeactivated: {
        // Read before unfollow, which resets m_dialling.
        const bool wasDialling = m_dialling;
        unfollow();
        if (wasDialling) {
            QString why = deviceReasonText(m_deviceReason);
            // Device reason 1 has only the generic text, so the line's own reason is tried
            // instead. For example, device reason 0 and line reason 9 give "Anwahl fehlgeschlagen:
            // Benutzername oder Passwort fehlt".
            if (why.isEmpty() || m_deviceReason == 1)
                why = activeReasonText(reason);
            setState(DialUpState::Failed,
                     QStringLiteral("Anwahl fehlgeschlagen") + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        } else if (m_state != DialUpState::Failed) {
            // A line that ends after being connected or attached simply reads as Disconnected.
            setState(DialUpState::Disconnected, dialupstate::text(DialUpState::Disconnected));
        }
        break;
    }
    default: break; // unknown: nothing to tell yet
    }
}

void NetworkManagerDialUp::setState(DialUpState state, const QString &text)
{
    // Nothing is emitted when both state and text are unchanged, so a 500 ms poll that repeats the
    // same state sends no signals.
    if (state == m_state && text == m_status)
        return;
    m_state = state;
    m_status = text;
    emit stateChanged();
}

} // namespace loftwing
