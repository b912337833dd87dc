#pragma once

#include "core/editor/viewerchoice.h"
#include "gui/editor/editorwindow.h"

#include <QObject>

namespace loftwing {

class Messages;
class SettingsStore;

// Shows files and texts: a picture in the image window, a text in the editor, any other kind
// with the desktop's own program.
class FileViewer : public QObject
{
    Q_OBJECT
public:
    FileViewer(SettingsStore &settings, Messages &messages, QWidget &window);

    // What happens to a file the program does not show itself.
    enum class OtherKinds { Ignore, Desktop };

    // The editor with the file's text; title shows in its path panel. With upload set the text
    // can be sent to the server path in title.
    void showFile(const QString &title, const QString &path, EditorWindow::Upload upload = {},
                  EditorWindow::ModeChoice modeChoice = {});
    // The editor with a text that has no file (the session log, a server listing); extension
    // with its dot chooses the highlighting (".FTPLOG" for log lines).
    void showText(const QString &title, const QString &text, const QString &extension = QString(),
                  bool readOnly = false);
    // A picture in the image window.
    bool showImage(const QString &path);
    // A local file by its kind: picture, text, or (with OtherKinds::Desktop) the desktop's program.
    void viewLocalFile(const QString &path, OtherKinds others);
    // How a local file is shown here: as viewerchoice decides, except that a picture in a format
    // the image window cannot read (WMF, EMF) is not shown here at all.
    static viewerchoice::Viewer viewerOf(const QString &path);

private:
    SettingsStore &m_settings;
    Messages &m_messages;
    QWidget &m_window;
};

} // namespace loftwing
