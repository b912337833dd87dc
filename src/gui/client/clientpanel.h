#pragma once

#include <QWidget>

class QFileSystemModel;
class QLabel;
class QSplitter;
class QToolBar;
class QTreeView;

namespace loftwing {

class FilePaneModel;
class ServerFolderModel;

// The client mode's panel: a caption row ("ftp-client : " + project on the left, the server
// folder on the right) with the client tool bar, and four panes: the local folder tree beside the
// server folder list above, the local file list beside the server file list below. The pane that
// has the input focus is tinted; the upper row takes the ratio of the height that the splitter
// was last left at.
class ClientPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ClientPanel(QWidget *parent = nullptr);

    QTreeView *localTree() const { return m_localTree; }
    QTreeView *localFiles() const { return m_localFiles; }
    QTreeView *serverFolders() const { return m_serverFolders; }
    QTreeView *serverFiles() const { return m_serverFiles; }
    // The navigation commands, and below them the transfer commands.
    QToolBar *toolBar() const { return m_toolBar; }
    QToolBar *transferBar() const { return m_transferBar; }
    QFileSystemModel &localFolderModel() const { return *m_localFolderModel; }
    FilePaneModel &localFileModel() const { return *m_localFileModel; }
    FilePaneModel &serverFileModel() const { return *m_serverFileModel; }
    ServerFolderModel &serverFolderModel() const { return *m_serverFolderModel; }

    void setCaption(const QString &text);
    QString caption() const;
    void setServerCaption(const QString &text);
    QString serverCaption() const;

    // The share of the height the upper pane row takes (0.45 at first).
    double ratio() const { return m_ratio; }
    void setRatio(double ratio);
    // Gives the upper row its share of the current height.
    void applyRatio();

    // The folder selected in the local tree, without a trailing "/"; empty when none.
    QString localFolder() const;
    // Selects folder in the tree, collapsing the node selected before, and expands it.
    void selectLocalFolder(const QString &folder);
    // Fills the local file list with the visible files of the selected folder.
    void fillLocalFiles();

    // The colour a pane has while it has the input focus.
    static const QColor kFocusColour;

signals:
    // The user picked another folder in the local tree.
    void localFolderPicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeView *makeList(const QString &objectName, bool header);

    QLabel *m_caption = nullptr;
    QLabel *m_serverCaption = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolBar *m_transferBar = nullptr;
    QSplitter *m_rows = nullptr;
    QTreeView *m_localTree = nullptr;
    QTreeView *m_localFiles = nullptr;
    QTreeView *m_serverFolders = nullptr;
    QTreeView *m_serverFiles = nullptr;
    QFileSystemModel *m_localFolderModel = nullptr;
    FilePaneModel *m_localFileModel = nullptr;
    FilePaneModel *m_serverFileModel = nullptr;
    ServerFolderModel *m_serverFolderModel = nullptr;
    QString m_scrollPendingFor; // a folder selected before its parent was read
    double m_ratio = 0.45;
    bool m_filling = false;
};

} // namespace loftwing
