#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace loftwing::test {

// An ssh-agent of its own holding one key, with SSH_AUTH_SOCK pointing at it for the life of
// the object; the previous value comes back and the agent ends afterwards.
class SshAgent
{
public:
    SshAgent() = default;
    ~SshAgent();
    SshAgent(const SshAgent &) = delete;
    SshAgent &operator=(const SshAgent &) = delete;

    // Starts the agent and adds the private key file. Empty on success, else the reason.
    QString start(const QString &privateKeyFile);
    QString socketPath() const;

private:
    QTemporaryDir m_folder;
    qint64 m_pid = 0;
    bool m_environmentSet = false;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

} // namespace loftwing::test
