#include "support/sshagent.h"

#include "support/sshdserver.h"

#include <QRegularExpression>

#include <cstdlib>

#include <signal.h>

namespace loftwing::test {

QString SshAgent::start(const QString &privateKeyFile)
{
    if (!m_folder.isValid())
        return QStringLiteral("no temporary folder for the agent");
    QString output;
    // "-s" prints Bourne shell lines, among them "SSH_AGENT_PID=1234;".
    QString error = runTool(QStringLiteral("ssh-agent"), {QStringLiteral("-s"), QStringLiteral("-a"), socketPath()},
                            &output);
    if (!error.isEmpty())
        return error;
    const QRegularExpressionMatch pid = QRegularExpression(QStringLiteral("SSH_AGENT_PID=(\\d+)")).match(output);
    if (!pid.hasMatch())
        return QStringLiteral("ssh-agent printed no pid: %1").arg(output);
    m_pid = pid.captured(1).toLongLong();

    m_hadPrevious = qEnvironmentVariableIsSet("SSH_AUTH_SOCK");
    m_previous = qgetenv("SSH_AUTH_SOCK");
    qputenv("SSH_AUTH_SOCK", socketPath().toLocal8Bit());
    m_environmentSet = true;
    return runTool(QStringLiteral("ssh-add"), {QStringLiteral("-q"), privateKeyFile});
}

QString SshAgent::socketPath() const
{
    return m_folder.filePath(QStringLiteral("agent.sock"));
}

SshAgent::~SshAgent()
{
    if (m_environmentSet) {
        if (m_hadPrevious)
            qputenv("SSH_AUTH_SOCK", m_previous);
        else
            qunsetenv("SSH_AUTH_SOCK");
    }
    if (m_pid > 0)
        ::kill(pid_t(m_pid), SIGTERM);
}

} // namespace loftwing::test
