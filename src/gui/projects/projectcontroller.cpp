#include "gui/projects/projectcontroller.h"

#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"
#include "gui/filelist/filelistview.h"
#include "gui/mainwindow/headerpanel.h"
#include "gui/mainwindow/mainactions.h"

#include <QAction>
#include <QComboBox>

namespace loftwing {

ProjectController::ProjectController(Workspace &workspace, Messages &messages, MainActions &actions,
                                     QComboBox &projectList, HeaderPanel &header, FileListView &view, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_actions(actions), m_projectList(projectList),
      m_header(header), m_view(view), m_loader(workspace, messages)
{
    connect(&m_projectList, &QComboBox::activated, this, &ProjectController::onProjectPicked);
    connect(&workspace.listPresentation(), &ListPresentation::headerChanged, this, &ProjectController::showHeader);
    connect(&workspace, &Workspace::projectLoaded, this, [this](const QString &name) {
        const QSignalBlocker blocker(m_projectList);
        m_projectList.setCurrentIndex(name.isEmpty() ? -1 : m_projectList.findText(name, Qt::MatchFixedString));
    });
    connect(&workspace, &Workspace::fileListLoaded, this,
            [this] { m_view.applyColumnLayout(m_workspace.columnWidths); });
    connect(&m_view, &FileListView::columnWidthsChanged, this,
            [this] { m_workspace.columnWidths = m_view.columnWidths(); });

    FileList &list = workspace.fileList();
    connect(&list, &FileList::unsavedChangesChanged, this,
            [this](bool unsaved) { m_actions.setEnabledWhen(QStringLiteral("saveList"), unsaved); });
    m_actions.setHandler(QStringLiteral("saveList"), [this] { m_loader.saveFileList(); });
    m_actions.setEnabledWhen(QStringLiteral("saveList"), false);
    m_actions.setHandler(QStringLiteral("saveListButton"), [this] { saveAll(); });
    showHeader();
}

void ProjectController::fillProjectList(const QString &preferred)
{
    const QSignalBlocker blocker(m_projectList);
    m_projectList.clear();
    m_projectList.addItems(ProjectStore(m_workspace.settings()).names());
    QString wanted = preferred;
    if (m_projectList.findText(wanted, Qt::MatchFixedString) < 0)
        wanted = m_workspace.settings().readString(settingskeys::Default, QStringLiteral("LastAccount"));
    const int index = m_projectList.findText(wanted, Qt::MatchFixedString);
    m_projectList.setCurrentIndex(index >= 0 ? index : (m_projectList.count() > 0 ? 0 : -1));
}

void ProjectController::loadSelectedProject()
{
    if (m_projectList.currentIndex() < 0)
        return;
    m_loader.loadFileList(m_projectList.currentText(), true);
}

void ProjectController::saveIfChanged()
{
    if (m_workspace.fileList().hasUnsavedChanges())
        m_loader.saveFileList();
}

void ProjectController::onProjectPicked(int index)
{
    if (index < 0)
        return;
    const QString name = m_projectList.itemText(index);
    const bool changing = name != m_workspace.currentProject();
    if (changing)
        emit projectChanging();
    m_loader.switchProject(name, !m_workspace.isFileListMode());
    if (changing)
        emit projectChanged();
    if (m_workspace.isFileListMode())
        m_view.setFocus();
}

void ProjectController::saveAll()
{
    m_view.clearSelection();
    m_loader.saveFileList();
}

void ProjectController::showHeader()
{
    const ListHeader &header = m_workspace.listPresentation().header();
    m_header.setCaption(header.caption);
    m_header.setCaptionWarning(header.warning);
    m_header.setRightCaption(header.rightCaption);
}

} // namespace loftwing
