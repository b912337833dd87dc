#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QWidget;

namespace loftwing {

class DialUpSession;
class FileListMenus;
class FileListView;
class MainActions;
class Messages;
class SessionController;
class UploadRunner;
class Workspace;

// Connects the upload run to the main window: "Datei-Upload" and the commands on marked entries
// of the file list (send, delete on the server, delete the locally deleted ones, download, set
// attributes), the dial-up hang-up at the end, the list update after the question, and the list
// following the run (the entry being sent is scrolled into view).
class UploadController : public QObject
{
    Q_OBJECT
public:
    // Asks for the attribute of the marked entries; nothing when cancelled.
    using AttributeQuestion = std::function<std::optional<QString>()>;

    UploadController(Workspace &workspace, Messages &messages, MainActions &actions, SessionController &session,
                     DialUpSession &dialUp, FileListView &view, FileListMenus &menus, QComboBox &projectList,
                     QWidget &window, QObject *parent = nullptr);
    ~UploadController() override;

    UploadRunner &runner() { return *m_runner; }
    // Replaces the attribute dialog (tests answer without a window).
    void setAttributeQuestion(AttributeQuestion question) { m_askAttribute = std::move(question); }

private:
    void registerCommands(FileListMenus &menus);
    void deleteMarked();
    void setPermissionsOfMarked();
    // "Server prüfen": the findings in a dialog, and what it marks for sending.
    void verifyServer();
    std::optional<QString> askAttributeInDialog();

    Workspace &m_workspace;
    Messages &m_messages;
    MainActions &m_actions;
    FileListView &m_view;
    QWidget &m_window;
    UploadRunner *m_runner = nullptr;
    SessionController &m_session;
    AttributeQuestion m_askAttribute;
};

} // namespace loftwing
