#pragma once

#include <QObject>
#include <QStringList>

namespace loftwing {

class FileViewer;
class MainActions;
class Messages;
class SessionController;
class Workspace;

// "Ansehen - Editieren" of a server file: fetches it into a private temporary folder, shows it
// as a picture or in the editor, from which it can be sent back, and deletes the copy afterwards.
// While the editor is open the connection is kept alive; the transfer mode and keep-alive
// entries are as before when it closes.
class ServerFileViewer : public QObject
{
    Q_OBJECT
public:
    ServerFileViewer(Workspace &workspace, Messages &messages, MainActions &actions, SessionController &session,
                     FileViewer &viewer, QObject *parent = nullptr);

    // names: the selected server file rows of serverFolder; exactly one must be selected.
    void view(const QString &serverFolder, const QStringList &names);
    // Sends a local file to serverPath in the transfer mode of the menu, connecting first when
    // needed; true when it arrived whole.
    bool upload(const QString &localPath, const QString &serverPath);

signals:
    // A file was sent back: the server pane may show a new size and time.
    void serverFileChanged();

private:
    void chooseTransferMode(int mode);

    Workspace &m_workspace;
    Messages &m_messages;
    MainActions &m_actions;
    SessionController &m_session;
    FileViewer &m_viewer;
};

} // namespace loftwing
