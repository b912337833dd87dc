#include "gui/transfer/uploadcontroller.h"

#include "core/base/messages.h"
#include "core/filelist/changecheck.h"
#include "core/transfer/serververifier.h"
#include "core/transfer/dialupsession.h"
#include "core/transfer/uploadrunner.h"
#include "core/workspace/workspace.h"
#include "gui/client/permissionsdialog.h"
#include "gui/filelist/filelistmenus.h"
#include "gui/filelist/filelistview.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/transfer/servercheckdialog.h"
#include "gui/transfer/sessioncontroller.h"

#include <QAction>
#include <QComboBox>

namespace loftwing {

UploadController::UploadController(Workspace &workspace, Messages &messages, MainActions &actions,
                                   SessionController &session, DialUpSession &dialUp, FileListView &view,
                                   FileListMenus &menus, QComboBox &projectList, QWidget &window, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_messages(messages), m_actions(actions), m_view(view),
      m_window(window), m_session(session)
{
    m_runner = &session.runner();
    m_runner->hooks.modemOff = [&dialUp] { dialUp.hangUpIfWanted(); };
    m_runner->hooks.refreshList = [this] { m_actions.execute(QStringLiteral("updateList")); };
    m_askAttribute = [this] { return askAttributeInDialog(); };

    connect(m_runner, &UploadRunner::uploadEnabledChanged, this,
            [this](bool enabled) { m_actions.action(QStringLiteral("upload"))->setEnabled(enabled); });
    connect(m_runner, &UploadRunner::projectListEnabledChanged, &projectList, &QComboBox::setEnabled);
    connect(m_runner, &UploadRunner::entryShown, this, [this](qsizetype row) {
        if (row >= 0 && row < m_view.model()->rowCount())
            m_view.scrollTo(m_view.model()->index(int(row), 0));
    });
    connect(m_runner, &UploadRunner::saveEnabled, this,
            [this] { m_actions.setEnabledWhen(QStringLiteral("saveList"), true); });

    registerCommands(menus);
}

UploadController::~UploadController() = default;

void UploadController::registerCommands(FileListMenus &menus)
{
    m_actions.setHandler(QStringLiteral("upload"),
                         [this] { m_runner->run({UploadSender::Upload}); });
    m_actions.setHandler(QStringLiteral("sendMarked"), [this] {
        if (!m_workspace.listPresentation().selection().selectedRows().empty())
            m_runner->run({UploadSender::SendMarked});
    });
    m_actions.setHandler(QStringLiteral("deleteMarkedOnServer"), [this] { deleteMarked(); });
    m_actions.setHandler(QStringLiteral("deleteLocallyDeletedOnServer"),
                         [this] { m_runner->run({UploadSender::DeleteLocallyDeleted}); });
    m_actions.setHandler(QStringLiteral("downloadMarked"),
                         [this] { m_runner->run({UploadSender::DownloadMarked}); });
    m_actions.setHandler(QStringLiteral("setPermissionsOfMarked"), [this] { setPermissionsOfMarked(); });
    m_actions.setHandler(QStringLiteral("verifyServer"), [this] { verifyServer(); });

    using Need = FileListMenus::SelectionNeed;
    const std::pair<const char *, Need> commands[] = {
        {"sendMarked", Need::Some},       {"downloadMarked", Need::Some}, {"deleteMarkedOnServer", Need::Some},
        {"deleteLocallyDeletedOnServer", Need::Nothing}, {"setPermissionsOfMarked", Need::Some},
        {"verifyServer", Need::Nothing},
    };
    for (const auto &[name, need] : commands) {
        menus.addJobsCommand(m_actions.action(QLatin1String(name)), need);
        menus.addContextCommand(m_actions.action(QLatin1String(name)), need);
    }
}

void UploadController::deleteMarked()
{
    if (m_workspace.listPresentation().selection().selectedRows().empty())
        return;
    if (m_messages.confirmDeletion(QStringLiteral("Sollen die Dateien auf dem Server wirklich gelöscht werden ?")))
        m_runner->run({UploadSender::DeleteMarked});
}

void UploadController::setPermissionsOfMarked()
{
    if (m_workspace.listPresentation().selection().selectedRows().empty())
        return;
    QAction *action = m_actions.action(QStringLiteral("setPermissionsOfMarked"));
    action->setEnabled(false);
    const std::optional<QString> attribute = m_askAttribute();
    if (attribute)
        m_runner->setPermissionsOfMarked(*attribute);
    action->setEnabled(true);
}

void UploadController::verifyServer()
{
    if (m_workspace.currentProject().isEmpty() || m_runner->isRunning())
        return;
    QAction *action = m_actions.action(QStringLiteral("verifyServer"));
    action->setEnabled(false);
    const std::optional<ServerCheck> check =
        ServerVerifier(m_session.session(), m_workspace.transferContext(), m_workspace.fileList()).run();
    action->setEnabled(true);
    if (!check)
        return;
    m_workspace.writeToLog(QStringLiteral("+ Server prüfen: ") + ServerCheckDialog::summaryText(*check));
    ServerCheckDialog dialog(*check, &m_window);
    if (dialog.exec() != QDialog::Accepted || !dialog.markChosen())
        return;
    const int marked = markForSending(m_workspace.fileList(), check->report);
    ChangeCheck(m_workspace.listUpdateContext(), m_messages).refreshStates();
    m_workspace.writeToLog(QStringLiteral("+ %1 Dateien zum Senden markiert").arg(marked));
}

std::optional<QString> UploadController::askAttributeInDialog()
{
    PermissionsDialog dialog(&m_window);
    dialog.setPermissionText(QStringLiteral("rw- --- rw-"));
    dialog.setButtonCaption(QStringLiteral("Übernehmen"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.octalText();
}

} // namespace loftwing
