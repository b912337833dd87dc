#pragma once

#include "core/base/secretstore.h"

#include <chrono>
#include <memory>

namespace loftwing {

// The desktop's keyring (GNOME Keyring, KWallet) through QtKeychain: secrets under the service
// "Loftwing", each named as the caller says. Every call waits for the keyring's answer in a local
// event loop, at most the answer time given at opening; a keyring that does not answer by then
// counts as a failure.
class DesktopKeyring : public SecretStore
{
public:
    // The keyring of the session, when a Secret Service (or KWallet) is registered on the
    // session bus or can be started by it; nothing without a session bus
    // (DBUS_SESSION_BUS_ADDRESS unset or empty, as for a cron job) or without such a service.
    // The bus is asked twice (running and startable services), each time for at most two
    // seconds.
    static std::unique_ptr<DesktopKeyring> open(std::chrono::seconds answerTime);

    Lookup read(const QString &name) override;
    bool write(const QString &name, const QString &secret, QString *error) override;
    bool remove(const QString &name, QString *error) override;

private:
    explicit DesktopKeyring(std::chrono::seconds answerTime);

    std::chrono::seconds m_answerTime;
};

} // namespace loftwing
