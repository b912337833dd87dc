#include "gui/editor/fileviewer.h"

#include "core/editor/viewerchoice.h"
#include "gui/editor/imagewindow.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace loftwing {

FileViewer::FileViewer(SettingsStore &settings, Messages &messages, QWidget &window)
    : QObject(&window), m_settings(settings), m_messages(messages), m_window(window)
{
}

void FileViewer::showFile(const QString &title, const QString &path, EditorWindow::Upload upload,
                          EditorWindow::ModeChoice modeChoice)
{
    EditorWindow editor(m_settings, m_messages, &m_window);
    if (!editor.loadFile(title, path))
        return;
    if (upload)
        editor.setServerUpload(std::move(upload), std::move(modeChoice));
    editor.exec();
}

void FileViewer::showText(const QString &title, const QString &text, const QString &extension, bool readOnly)
{
    EditorWindow editor(m_settings, m_messages, &m_window);
    editor.setText(title, text, extension, readOnly);
    editor.exec();
}

bool FileViewer::showImage(const QString &path)
{
    return ImageWindow::view(path, m_messages, &m_window);
}

viewerchoice::Viewer FileViewer::viewerOf(const QString &path)
{
    const viewerchoice::Viewer viewer = viewerchoice::choose(path);
    if (viewer != viewerchoice::Viewer::Image)
        return viewer;
    const QByteArray format = viewerchoice::extensionOf(path).mid(1).toLatin1();
    return QImageReader::supportedImageFormats().contains(format) ? viewer : viewerchoice::Viewer::None;
}

void FileViewer::viewLocalFile(const QString &path, OtherKinds others)
{
    if (!QFileInfo(path).isFile())
        return;
    switch (viewerOf(path)) {
    case viewerchoice::Viewer::Image:
        showImage(path);
        break;
    case viewerchoice::Viewer::Text:
        showFile(path, path);
        break;
    case viewerchoice::Viewer::None:
        if (others == OtherKinds::Desktop)
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        break;
    }
}

} // namespace loftwing
