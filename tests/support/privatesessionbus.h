#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace loftwing::test {

// A D-Bus daemon of the test's own, configured as a session bus anyone on it may use; stand-ins
// for desktop services register on it and the code under test connects to its address.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Why the bus is not there (for GTEST_SKIP); empty when it runs.
    QString problem() const { return m_problem; }
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_problem;
};

} // namespace loftwing::test
