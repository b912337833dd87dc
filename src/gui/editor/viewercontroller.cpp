#include "gui/editor/viewercontroller.h"

#include "core/base/logbuffer.h"
#include "core/base/pathtext.h"
#include "core/transfer/serversession.h"
#include "core/workspace/workspace.h"
#include "gui/client/clientcontroller.h"
#include "gui/client/clientpanel.h"
#include "gui/client/filepanemodel.h"
#include "gui/editor/fileviewer.h"
#include "gui/editor/serverfileviewer.h"
#include "gui/filelist/filelistmenus.h"
#include "gui/filelist/filelistview.h"
#include "gui/mainwindow/logpanel.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/transfer/sessioncontroller.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QTreeView>

namespace loftwing {

ViewerController::ViewerController(Workspace &workspace, Messages &messages, MainActions &actions,
                                   SessionController &session, const Views &views, QWidget &window)
    : QObject(&window), m_workspace(workspace), m_actions(actions), m_session(session), m_views(views)
{
    m_viewer = new FileViewer(workspace.settings(), messages, window);
    m_serverViewer = new ServerFileViewer(workspace, messages, actions, session, *m_viewer, this);
    connect(m_serverViewer, &ServerFileViewer::serverFileChanged, &views.clientController, &ClientController::reloadServer);

    actions.setHandler(QStringLiteral("viewLog"), [this] { viewLog(); });
    actions.setHandler(QStringLiteral("viewListEntry"), [this] { viewListEntry(); });
    actions.setHandler(QStringLiteral("viewLocalFile"), [this] { viewLocalFile(); });
    actions.setHandler(QStringLiteral("viewServerFile"), [this] { viewServerFile(); });

    connect(views.log.view(), &QListView::doubleClicked, this, &ViewerController::viewLog);
    connect(&views.fileList, &QTreeView::doubleClicked, this, &ViewerController::viewListEntry);
    connect(views.client.localFiles(), &QTreeView::doubleClicked, this, &ViewerController::viewLocalFile);
    connect(views.client.serverFiles(), &QTreeView::doubleClicked, this, &ViewerController::viewServerFile);
    views.fileListMenus.addContextCommand(actions.action(QStringLiteral("viewListEntry")),
                                          FileListMenus::SelectionNeed::Some);
}

ViewerController::~ViewerController() = default;

void ViewerController::viewLog()
{
    const QStringList &lines = m_workspace.logBuffer().lines();
    if (lines.isEmpty()) {
        QApplication::beep();
        return;
    }
    m_viewer->showText(QStringLiteral(" Log Buffer"), lines.join(u'\n') + u'\n', QStringLiteral(".FTPLOG"), false);
}

void ViewerController::viewListEntry()
{
    if (m_viewingListEntry)
        return;
    const QModelIndex current = m_views.fileList.currentIndex();
    const FileList &list = m_workspace.fileList();
    if (!current.isValid() || current.row() >= list.size()
        || !m_views.fileList.selectionModel()->isRowSelected(current.row(), current.parent()))
        return;
    const QString path = m_workspace.project().rootFolder + pathtext::unixFullName(list.at(current.row()).entryName);
    m_viewingListEntry = true;
    m_viewer->viewLocalFile(QDir::cleanPath(path), FileViewer::OtherKinds::Desktop);
    m_viewingListEntry = false;
}

void ViewerController::viewLocalFile()
{
    const QModelIndexList rows = m_views.client.localFiles()->selectionModel()->selectedRows();
    const QString folder = m_views.client.localFolder();
    if (rows.isEmpty() || folder.isEmpty())
        return;
    const QModelIndex current = m_views.client.localFiles()->currentIndex();
    const int row = current.isValid() ? current.row() : rows.first().row();
    m_viewer->viewLocalFile(QDir(folder).filePath(m_views.client.localFileModel().row(row).name),
                            FileViewer::OtherKinds::Ignore);
}

void ViewerController::viewServerFile()
{
    QStringList names;
    for (const QModelIndex &index : m_views.client.serverFiles()->selectionModel()->selectedRows())
        names.append(m_views.client.serverFileModel().row(index.row()).name);
    m_serverViewer->view(m_session.session().serverFolder(), names);
}

} // namespace loftwing
