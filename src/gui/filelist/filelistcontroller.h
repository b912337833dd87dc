#pragma once

#include "core/filelist/changecheck.h"
#include "core/filelist/exclusioncheck.h"
#include "core/filelist/newfilesearch.h"

#include <QObject>

namespace loftwing {

class FileListView;
class MainActions;
class MainStatusBar;
class Messages;
class Workspace;

// Runs the file list's search, check and update from the main window's actions, and shows
// their progress and totals in the status bar and the list.
class FileListController : public QObject
{
    Q_OBJECT
public:
    FileListController(Workspace &workspace, Messages &messages, MainActions &actions, FileListView &view,
                       MainStatusBar &statusBar, QObject *parent = nullptr);

    ChangeCheck &check() { return m_check; }
    NewFileSearch &search() { return m_search; }
    ExclusionCheck &exclusionCheck() { return m_exclusionCheck; }

    // "Liste aktualisieren": search, check, and with ask set the question whether to upload.
    void updateFileList(bool ask);

private:
    // Runs an action's work with the action disabled meanwhile.
    void runDisabled(const QString &actionName, const std::function<void()> &work);

    Workspace &m_workspace;
    MainActions &m_actions;
    FileListView &m_view;
    MainStatusBar &m_statusBar;
    ChangeCheck m_check;
    NewFileSearch m_search;
    ExclusionCheck m_exclusionCheck;
};

} // namespace loftwing
