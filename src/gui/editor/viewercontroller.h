#pragma once

#include <QObject>

class QWidget;

namespace loftwing {

class ClientController;
class ClientPanel;
class FileListMenus;
class FileListView;
class FileViewer;
class LogPanel;
class MainActions;
class Messages;
class ServerFileViewer;
class SessionController;
class Workspace;

// Connects the commands and double clicks that show a file or a text: the session log, the
// file-list entry, a local file and a server file of the client mode.
class ViewerController : public QObject
{
    Q_OBJECT
public:
    struct Views
    {
        LogPanel &log;
        FileListView &fileList;
        FileListMenus &fileListMenus;
        ClientPanel &client;
        ClientController &clientController;
    };

    ViewerController(Workspace &workspace, Messages &messages, MainActions &actions, SessionController &session,
                     const Views &views, QWidget &window);
    ~ViewerController() override;

    FileViewer &viewer() { return *m_viewer; }

    // "in Editor laden ... Doppelklick": the session log in the editor; an empty log only beeps.
    void viewLog();
    // "Ansehen - Editieren (Doppelklick)": the file-list entry under the cursor.
    void viewListEntry();
    // "Ansehen - Editieren" of the client mode's local files and server files.
    void viewLocalFile();
    void viewServerFile();

private:
    Workspace &m_workspace;
    MainActions &m_actions;
    SessionController &m_session;
    Views m_views;
    FileViewer *m_viewer = nullptr;
    ServerFileViewer *m_serverViewer = nullptr;
    bool m_viewingListEntry = false;
};

} // namespace loftwing
