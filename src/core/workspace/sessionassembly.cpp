#include "core/workspace/sessionassembly.h"

#include "core/ftp/ftpclient.h"
#include "core/sftp/sftpclient.h"
#include "core/transfer/serversession.h"
#include "core/transfer/sessiondisplay.h"
#include "core/transfer/transferprogress.h"
#include "core/transfer/uploadrunner.h"
#include "core/workspace/workspace.h"

namespace loftwing {

SessionAssembly::SessionAssembly(Workspace &workspace, Messages &messages, TextPrompt &prompt, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_client(std::make_unique<ftp::FtpClient>()),
      m_sftpClient(std::make_unique<sftp::SftpClient>())
{
    const auto waitHook = [&workspace] {
        if (workspace.waitHook())
            workspace.waitHook()();
    };
    m_client->setWaitContext(&workspace.abortFlag(), waitHook);
    m_sftpClient->setWaitContext(&workspace.abortFlag(), waitHook);
    m_session = std::make_unique<ServerSession>(workspace.transferContext(), messages, *m_client, *m_sftpClient, prompt);
    m_display = std::make_unique<SessionDisplay>(workspace.transferContext(), *m_session, *m_client);
    m_progress = std::make_unique<TransferProgress>(workspace, workspace.project(), workspace.clock);
    m_runner = std::make_unique<UploadRunner>(workspace.transferContext(), workspace.listUpdateContext(),
                                              workspace.sounds(), messages, *m_session,
                                              *m_progress);

    for (RemoteEngine *engine : {static_cast<RemoteEngine *>(m_client.get()), static_cast<RemoteEngine *>(m_sftpClient.get())}) {
        connect(engine, &RemoteEngine::progress, m_progress.get(),
                [this](qint64, qint64 currentCount) { m_progress->onBytesMoved(currentCount); });
    }
}

SessionAssembly::~SessionAssembly()
{
    m_client->setCertificateTrust(nullptr);
    m_sftpClient->setHostKeyTrust(nullptr);
}

void SessionAssembly::setHostKeyTrust(sftp::HostKeyTrust *trust)
{
    m_sftpClient->setHostKeyTrust(trust);
}

void SessionAssembly::setCertificateTrust(ftp::CertificateTrust *trust)
{
    m_client->setCertificateTrust(trust);
}

void SessionAssembly::dropConnection()
{
    if (m_client->connected())
        m_client->abort();
    if (m_sftpClient->connected())
        m_sftpClient->abort();
}

void SessionAssembly::quit()
{
    RemoteEngine &engine = m_session->engine();
    if (m_session->isLoggedIn() && engine.connected())
        engine.quit();
    dropConnection();
}

void SessionAssembly::close()
{
    m_session->setClosing();
    m_workspace.abortFlag().set();
    dropConnection();
}

} // namespace loftwing
