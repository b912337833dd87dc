#pragma once

#include "core/filelist/localfilesearch.h"

#include <QObject>
#include <QString>

class QMenu;

namespace loftwing {

class ClientPanel;
class DesktopFiles;
class MainActions;
class Messages;
class TextPrompt;
class Workspace;

// The client mode's commands on local files that lead out of the panes: "Suchen" (F3) finds
// files by name below the selected local folder and lists them in a result window, from which a
// file is shown in the local panes or opened; "Öffnen mit …" hands a file or folder to the
// desktop's program for it, and "Im Dateimanager zeigen" shows it in the file manager.
class LocalFilesController : public QObject
{
    Q_OBJECT
public:
    LocalFilesController(Workspace &workspace, Messages &messages, TextPrompt &prompt, MainActions &actions,
                         ClientPanel &panel, DesktopFiles &desktop, QObject *parent = nullptr);

    // The files below the selected local folder whose names match patterns (the file list's
    // mask form: "*.htm;*.css"); nothing while another operation runs.
    LocalSearchResult searchLocalFolder(const QString &patterns);
    // Shows a local file in the panes: its folder in the tree, the file selected in the list.
    void showLocalFile(const QString &path);

    // The entries of the local panes' context menus; they act on what was selected as the menu
    // opened: the tree's folder, or in the file list the selected file (else the folder shown).
    void addMenuEntries(QWidget *pane, QMenu *menu);

private:
    void search();
    void showSearchResults(const LocalSearchResult &found);
    // The file or folder the commands act on, from the pane's selection.
    QString targetIn(const QWidget *pane) const;
    QString takeTarget();
    void openWithDefaultProgram(const QString &path);
    void showInFileManager(const QString &path);

    Workspace &m_workspace;
    Messages &m_messages;
    TextPrompt &m_prompt;
    MainActions &m_actions;
    ClientPanel &m_panel;
    DesktopFiles &m_desktop;
    QString m_menuTarget; // what the context menu that is open acts on
    bool m_searching = false;
};

} // namespace loftwing
