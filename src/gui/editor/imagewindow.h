#pragma once

#include <QDialog>

class QLabel;
class QMovie;

namespace loftwing {

class Messages;

// Shows one picture, centred over the main window and sized to the picture. PNG files are drawn
// as a still picture; the other kinds go through the animating control, so GIF animations play.
class ImageWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ImageWindow(QWidget *parent = nullptr);

    // Shows the picture modally; an empty or unreadable file shows nothing, one that cannot be
    // decoded tells the user. A call while a picture is shown returns at once. False when nothing
    // was shown.
    static bool view(const QString &path, Messages &messages, QWidget *parent);

    // Loads the picture and sizes the window to it; false when it cannot be decoded.
    bool load(const QString &path);
    bool animates() const { return m_movie != nullptr; }
    QSize pictureSize() const { return m_pictureSize; }

private:
    QLabel *m_picture = nullptr;
    QMovie *m_movie = nullptr;
    QSize m_pictureSize;
};

} // namespace loftwing
