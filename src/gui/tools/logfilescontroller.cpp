#include "gui/tools/logfilescontroller.h"

#include "core/base/programfolders.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"
#include "gui/editor/fileviewer.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/tools/logfilesdialog.h"

#include <QAction>
#include <QUrl>
#include <QWidget>

namespace loftwing {

namespace {
const QString kAction = QStringLiteral("manageLogFiles");
} // namespace

LogFilesController::LogFilesController(Workspace &workspace, Messages &messages, MainActions &actions,
                                       QWidget &window)
    : QObject(&window), m_workspace(workspace), m_messages(messages), m_actions(actions), m_window(window)
{
    actions.setHandler(kAction, [this] { manageLogFiles(); });
}

void LogFilesController::manageLogFiles()
{
    if (m_workspace.currentProject().isEmpty())
        return;
    QAction *action = m_actions.action(kAction);
    action->setEnabled(false);
    // The running session is among the logs listed: its lines so far are written first (and
    // kept; the save at its end replaces the same files).
    m_workspace.saveSessionSoFar(m_messages);
    LogFilesDialog dialog(m_messages, ProjectStore(m_workspace.settings()).names(), m_workspace.currentProject(),
                          [](const QString &name) { return ProgramFolders::projectFolder(name); }, &m_window);
    // The log chosen is shown, then the manager comes back with its project and list.
    FileViewer viewer(m_workspace.settings(), m_messages, m_window);
    while (dialog.exec() == QDialog::Accepted && !dialog.chosenFile().isEmpty())
        viewer.showFile(dialog.chosenFile(), dialog.chosenFile());
    action->setEnabled(true);
}

} // namespace loftwing
