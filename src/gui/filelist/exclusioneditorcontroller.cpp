#include "gui/filelist/exclusioneditorcontroller.h"

#include "core/workspace/workspace.h"
#include "gui/filelist/exclusioneditordialog.h"
#include "gui/filelist/filelistcontroller.h"
#include "gui/mainwindow/mainactions.h"

namespace loftwing {

ExclusionEditorController::ExclusionEditorController(Workspace &workspace, Messages &messages, MainActions &actions,
                                                     FileListController &fileLists, QWidget *window)
    : QObject(window), m_workspace(workspace), m_messages(messages), m_fileLists(fileLists), m_window(window),
      m_update(workspace, messages)
{
    actions.setHandler(QStringLiteral("editExclusions"), [this] { openExclusionEditor(); });
}

void ExclusionEditorController::openExclusionEditor()
{
    if (m_workspace.currentProject().isEmpty())
        return;
    m_workspace.abortFlag().clear();
    ExclusionChoice choice;
    {
        ExclusionEditorDialog editor(m_workspace.settings(), m_messages, m_window);
        editor.showRules(m_update.editorRootFolder(), m_update.current());
        if (editor.exec() != QDialog::Accepted)
            return;
        choice = editor.choice();
    }
    if (m_update.store(choice))
        m_update.followUp(m_fileLists.exclusionCheck(), m_fileLists.search());
}

} // namespace loftwing
