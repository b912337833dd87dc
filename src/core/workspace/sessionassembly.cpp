#include "core/workspace/sessionassembly.h"

#include "core/ftp/ftpclient.h"
#include "core/transfer/ftpsession.h"
#include "core/transfer/sessiondisplay.h"
#include "core/transfer/transferprogress.h"
#include "core/transfer/uploadrunner.h"
#include "core/workspace/workspace.h"

namespace loftwing {

SessionAssembly::SessionAssembly(Workspace &workspace, Messages &messages, TextPrompt &prompt, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_client(std::make_unique<ftp::FtpClient>())
{
    m_client->setWaitContext(&workspace.abortFlag(), [&workspace] {
        if (workspace.waitHook())
            workspace.waitHook()();
    });
    m_session = std::make_unique<FtpSession>(workspace.transferContext(), messages, *m_client, prompt);
    m_display = std::make_unique<SessionDisplay>(workspace.transferContext(), *m_session, *m_client);
    m_progress = std::make_unique<TransferProgress>(workspace, workspace.project(), workspace.clock);
    m_runner = std::make_unique<UploadRunner>(workspace.transferContext(), workspace.listUpdateContext(),
                                              workspace.sounds(), messages, *m_session,
                                              *m_progress);

    connect(m_client.get(), &ftp::FtpClient::progress, m_progress.get(),
            [this](qint64, qint64 currentCount) { m_progress->onBytesMoved(currentCount); });
}

SessionAssembly::~SessionAssembly()
{
    m_client->setCertificateTrust(nullptr);
}

void SessionAssembly::setCertificateTrust(ftp::CertificateTrust *trust)
{
    m_client->setCertificateTrust(trust);
}

void SessionAssembly::dropConnection()
{
    if (m_client->connected())
        m_client->abort();
}

void SessionAssembly::quit()
{
    if (m_session->isLoggedIn() && m_client->connected())
        m_client->quit();
    dropConnection();
}

void SessionAssembly::close()
{
    m_session->setClosing();
    m_workspace.abortFlag().set();
    dropConnection();
}

} // namespace loftwing
