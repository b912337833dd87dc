#include "gui/editor/serverfileviewer.h"

#include "core/base/messages.h"
#include "core/client/downloadpaths.h"
#include "core/editor/viewerchoice.h"
#include "core/transfer/serversession.h"
#include "core/transfer/transferprogress.h"
#include "core/transfer/uploadrunner.h"
#include "core/workspace/workspace.h"
#include "gui/editor/fileviewer.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/transfer/sessioncontroller.h"

#include <QAction>
#include <QFileInfo>
#include <QTemporaryDir>

namespace loftwing {

namespace {

const char *const kModeActions[] = {"transferModeAuto", "transferModeBinary", "transferModeAscii"};
const char *const kKeepAlive = "keepClientConnection";

} // namespace

ServerFileViewer::ServerFileViewer(Workspace &workspace, Messages &messages, MainActions &actions,
                                   SessionController &session, FileViewer &viewer, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_messages(messages), m_actions(actions), m_session(session),
      m_viewer(viewer)
{
}

void ServerFileViewer::view(const QString &serverFolder, const QStringList &names)
{
    if (names.size() != 1) {
        m_messages.showInformation(QStringLiteral("Es muß bzw. darf nur eine Datei markiert sein."));
        return;
    }
    const QString name = names.first();
    QString folder = serverFolder;
    while (folder.endsWith(u'/'))
        folder.chop(1);
    const QString serverPath = folder + u'/' + name;
    if (viewerchoice::choose(serverPath, true) == viewerchoice::Viewer::None)
        return;
    // The copy goes into a folder only this program can enter, under a name the server cannot
    // turn into a path elsewhere.
    if (!downloadpaths::isUsableLocalName(name))
        return;
    QTemporaryDir temporary;
    if (!temporary.isValid())
        return;
    const QString localPath = temporary.filePath(name);

    QAction *command = m_actions.action(QStringLiteral("viewServerFile"));
    command->setEnabled(false);
    ServerSession &session = m_session.session();
    m_workspace.abortFlag().clear();
    const bool fetched = session.canContinue() && session.download(name, localPath).ok();
    m_session.progress().clearProgress();
    if (fetched && QFileInfo(localPath).isFile()) {
        switch (FileViewer::viewerOf(localPath)) {
        case viewerchoice::Viewer::Image:
            m_viewer.showImage(localPath);
            break;
        case viewerchoice::Viewer::Text: {
            bool modes[3];
            for (int i = 0; i < 3; ++i)
                modes[i] = m_actions.action(QLatin1String(kModeActions[i]))->isChecked();
            QAction *keepAlive = m_actions.action(QLatin1String(kKeepAlive));
            const bool keptAlive = keepAlive->isChecked();
            keepAlive->setChecked(true);
            m_viewer.showFile(
                serverPath, localPath, [this](const QString &local, const QString &server) { return upload(local, server); },
                [this](TransferMode mode) { chooseTransferMode(int(mode)); });
            for (int i = 0; i < 3; ++i)
                m_actions.action(QLatin1String(kModeActions[i]))->setChecked(modes[i]);
            keepAlive->setChecked(keptAlive);
            break;
        }
        case viewerchoice::Viewer::None:
            break;
        }
    }
    command->setEnabled(true);
}

void ServerFileViewer::chooseTransferMode(int mode)
{
    const char *name = mode == int(TransferMode::Binary) ? kModeActions[1]
                       : mode == int(TransferMode::Ascii) ? kModeActions[2]
                                                          : kModeActions[0];
    m_actions.action(QLatin1String(name))->setChecked(true);
}

bool ServerFileViewer::upload(const QString &localPath, const QString &serverPath)
{
    ServerSession &session = m_session.session();
    m_workspace.abortFlag().clear();
    if (!session.isLoggedIn())
        session.connectToServer();
    if (!session.canContinue())
        return false;
    TransferJob job;
    job.localPath = localPath;
    job.remotePath = serverPath;
    job.size = QFileInfo(localPath).size();
    FileUploadRequest request;
    request.jobs.push_back(job);
    const bool sent = m_session.runner().sendFiles(request).sent == 1;
    if (sent)
        emit serverFileChanged();
    return sent;
}

} // namespace loftwing
