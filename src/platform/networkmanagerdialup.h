#pragma once

#include "core/transfer/dialup.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QTimer>

namespace loftwing {

// Dial-up lines through NetworkManager on the system bus.
//
// The dial-up profiles are NetworkManager's connection profiles of these types:
//   "gsm" and "cdma"   mobile broadband and modems driven by ModemManager (dialled lines),
//   "pppoe"            DSL lines with a PPP login,
//   "adsl"             ADSL lines (PPPoA or PPPoE over an ADSL modem),
//   "bluetooth"        only with the Bluetooth type "dun" (a phone used as modem).
// Ethernet, Wi-Fi, VPN and the other types are not dial-up lines: they are either always there
// or need a line of their own underneath, and are left alone.
//
// Dialling activates the profile; hanging up deactivates the line. A user name or password given
// for the dial is put into the profile in NetworkManager's memory only (never written to disk),
// so that the dial uses it.
//
// Without a system bus or without NetworkManager on it the backend is not available: it lists
// nothing and never dials. Every call to NetworkManager waits at most two seconds.
class NetworkManagerDialUp : public DialUpBackend
{
    Q_OBJECT
public:
    // On the system bus.
    explicit NetworkManagerDialUp(QObject *parent = nullptr);
    // On the given bus (tests run a NetworkManager of their own on a private bus).
    explicit NetworkManagerDialUp(const QDBusConnection &bus, QObject *parent = nullptr);
    ~NetworkManagerDialUp() override;

    // Whether a profile of that type (and Bluetooth type) counts as a dial-up line.
    static bool isDialUpType(const QString &connectionType, const QString &bluetoothType = {});
    // German texts of NetworkManager's device states and of the reasons a line failed or ended.
    static QString deviceStateText(uint state);
    static QString deviceReasonText(uint reason);
    static QString activeReasonText(uint reason);

    bool available() const override { return m_available; }
    QStringList entries() override;
    DialUpCredentials storedCredentials(const QString &entry) override;
    QStringList activeConnections() override;
    void attach(const QString &entry) override;
    bool dial(const QString &entry, const QString &user, const QString &password) override;
    void hangUp() override;
    DialUpState connectState() const override { return m_state; }
    QString statusText() const override { return m_status; }

private slots:
    void onActiveStateChanged(uint state, uint reason, const QDBusMessage &message);
    void onDeviceStateChanged(uint newState, uint oldState, uint reason, const QDBusMessage &message);
    void poll();

private:
    struct Profile
    {
        QString path;
        QString id;
        QString type;
    };
    struct ActiveLine
    {
        QString path;
        QString id;
        QString profilePath;
        uint state = 0;
    };

    QList<Profile> profiles();
    QList<ActiveLine> activeLines();
    bool applyCredentials(const Profile &profile, const QString &user, const QString &password);
    void follow(const QString &activePath, bool dialling);
    void unfollow();
    void followDevices();
    void takeActiveState(uint state, uint reason);
    void setState(DialUpState state, const QString &text);

    QDBusConnection m_bus;
    bool m_available = false;
    QString m_activePath;      // the active connection followed
    QStringList m_devicePaths; // its devices, followed while dialling
    bool m_dialling = false;   // a dial of this backend has not ended yet
    uint m_deviceReason = 0;   // why the device last changed its state
    DialUpState m_state = DialUpState::Disconnected;
    QString m_status;
    QTimer m_poll;
};

} // namespace loftwing
