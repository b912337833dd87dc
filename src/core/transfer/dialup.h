#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace loftwing {

// Where a dial-up line stands.
enum class DialUpState {
    Disconnected,   // no line
    Preparing,      // the profile and the device are being made ready
    Dialling,       // the modem dials and the line is being built
    Authenticating, // user name and password are checked, the address is assigned
    Connected,      // the line is up
    Disconnecting,  // the line is being closed
    Failed,         // the attempt ended with an error
};

namespace dialupstate {

// The attempt is still under way: neither up nor ended. A dial waits while this holds.
bool inProgress(DialUpState state);
// A German text for the state, for backends that have no better one.
QString text(DialUpState state);

} // namespace dialupstate

// The user name and password stored with a dial-up profile, as far as they can be read.
struct DialUpCredentials
{
    QString user;
    QString password;
};

// The system's dial-up networking: the profiles that make a dial-up line ("phone-book entries"),
// the lines that are up, dialling and hanging up. One backend follows one line at a time: the one
// it dialled or attached to; its state and state text are that line's.
//
// All calls are made on the thread of the program logic. dial() only starts the attempt; its
// progress arrives later through stateChanged, which is also raised whenever the followed line
// changes its state.
class DialUpBackend : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether dial-up networking can be used on this system at all.
    virtual bool available() const = 0;
    // The names of the dial-up profiles, in the order the system lists them.
    virtual QStringList entries() = 0;
    // The user name and password stored with the named profile; empty where unknown.
    virtual DialUpCredentials storedCredentials(const QString &entry) = 0;
    // The names of the dial-up lines that are up or being built now, in the system's order.
    virtual QStringList activeConnections() = 0;
    // Follows the active line of that name and reads its state.
    virtual void attach(const QString &entry) = 0;
    // Starts dialling the named profile with the user name and password (empty: the profile's
    // own). False when the attempt could not be started.
    virtual bool dial(const QString &entry, const QString &user, const QString &password) = 0;
    // Closes the followed line. Failures are ignored.
    virtual void hangUp() = 0;
    // The state of the followed line.
    virtual DialUpState connectState() const = 0;
    // The German text of that state, such as "Verbunden" or "Nicht verbunden".
    virtual QString statusText() const = 0;

signals:
    void stateChanged();
};

} // namespace loftwing
