#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

namespace loftwing::test {

// A Secret Service of the test's own: a private session bus (dbus-daemon) with
// gnome-keyring-daemon on it, whose login keyring lives in a temporary home. Nothing of the
// user's own session or keyring is touched. Both daemons end with the object.
class PrivateKeyring
{
public:
    PrivateKeyring() = default;
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring &) = delete;
    PrivateKeyring &operator=(const PrivateKeyring &) = delete;

    // Empty on success, else "cannot start: <reason>", for GTEST_SKIP.
    QString start();

    QString busAddress() const { return m_address; }
    // The system environment with the private bus as the session bus and the temporary home:
    // for loftwing-cli and secret-tool.
    QProcessEnvironment environment() const;

    // The secret Loftwing keeps under that name, asked with secret-tool; nothing when there is
    // none.
    std::optional<QString> lookup(const QString &name) const;

    // For the life of the object this test program's own session bus is the keyring's, and no
    // desktop is named, so that QtKeychain takes the Secret Service. The earlier values come back
    // afterwards. QtKeychain keeps the first keyring connection of the process: one private
    // keyring per test program.
    class InThisProcess
    {
    public:
        explicit InThisProcess(const PrivateKeyring &keyring);
        ~InThisProcess();
        InThisProcess(const InThisProcess &) = delete;
        InThisProcess &operator=(const InThisProcess &) = delete;

    private:
        std::vector<std::pair<const char *, std::optional<QByteArray>>> m_previous;
        void *m_glibConnection = nullptr;
    };

private:
    QTemporaryDir m_home;
    QProcess m_bus;
    QString m_address;
    int m_keyringDaemon = 0; // its process id, 0 when unknown
};

} // namespace loftwing::test
