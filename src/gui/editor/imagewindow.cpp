#include "gui/editor/imagewindow.h"

#include "core/base/messages.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace loftwing {

ImageWindow::ImageWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("·· Grafik ··"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setFrameShape(QFrame::NoFrame);
    m_picture = new QLabel(scroll);
    m_picture->setAlignment(Qt::AlignCenter);
    scroll->setWidget(m_picture);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
}

bool ImageWindow::load(const QString &path)
{
    setWindowTitle(QFileInfo(path).fileName());
    if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) {
        QPixmap picture;
        if (!picture.load(path))
            return false;
        m_picture->setPixmap(picture);
        m_pictureSize = picture.size();
    } else {
        auto *movie = new QMovie(path, QByteArray(), this);
        if (!movie->isValid() || !movie->jumpToFrame(0) || movie->currentPixmap().isNull()) {
            delete movie;
            return false;
        }
        m_movie = movie;
        m_pictureSize = movie->currentPixmap().size();
        m_picture->setMovie(movie);
        movie->start();
    }
    // The window holds the picture with a small border, but never more than the screen.
    QSize size = m_pictureSize + QSize(8, 8);
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(size.expandedTo(QSize(160, 80)));
    return true;
}

bool ImageWindow::view(const QString &path, Messages &messages, QWidget *parent)
{
    static bool showing = false;
    if (showing)
        return false;
    const QFileInfo file(path);
    if (!file.isFile() || file.size() == 0)
        return false;
    showing = true;
    ImageWindow window(parent);
    const bool loaded = window.load(path);
    if (loaded)
        window.exec();
    else
        messages.showInformation(QStringLiteral("Grafikdatei konnte nicht geladen werden"), 5);
    showing = false;
    return loaded;
}

} // namespace loftwing
