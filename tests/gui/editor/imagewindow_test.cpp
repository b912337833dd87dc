#include "core/base/messages.h"
#include "gui/editor/fileviewer.h"
#include "gui/editor/imagewindow.h"
#include "support/recordingpresenter.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// The smallest GIF: one white pixel.
const QByteArray kGif = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");

} // namespace

TEST(ImageWindow, PngIsDrawnStillOtherKindsAnimateAndBadFilesAreTold)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(png));
    const QString gif = dir.filePath(QStringLiteral("a.GIF"));
    const QString broken = dir.filePath(QStringLiteral("kaputt.jpg"));
    const QString empty = dir.filePath(QStringLiteral("leer.png"));
    for (const auto &[path, bytes] : {std::pair{gif, kGif}, std::pair{broken, QByteArray("kein Bild")}, std::pair{empty, QByteArray()}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    ImageWindow still;
    ASSERT_TRUE(still.load(png));
    EXPECT_FALSE(still.animates());
    EXPECT_EQ(still.pictureSize(), QSize(30, 20));
    EXPECT_EQ(still.windowTitle(), QStringLiteral("logo.png"));

    ImageWindow moving;
    ASSERT_TRUE(moving.load(gif));
    EXPECT_TRUE(moving.animates());
    EXPECT_EQ(moving.pictureSize(), QSize(1, 1));

    test::RecordingPresenter presenter;
    Messages messages(presenter);
    EXPECT_FALSE(ImageWindow::view(empty, messages, nullptr));
    EXPECT_TRUE(presenter.shown().isEmpty()) << "an empty file shows nothing at all";
    EXPECT_FALSE(ImageWindow::view(broken, messages, nullptr));
    ASSERT_EQ(presenter.shown().size(), 1);
    EXPECT_EQ(presenter.shown()[0].text, QStringLiteral("Grafikdatei konnte nicht geladen werden"));
    EXPECT_EQ(presenter.shown()[0].seconds, 5);
}

TEST(ImageWindow, OnlyPicturesItCanReadAreShownThere)
{
    struct Case
    {
        const char *name;
        viewerchoice::Viewer viewer;
    };
    // WMF and EMF are pictures the image window cannot draw: the desktop's program gets them.
    const Case cases[] = {{"bild.png", viewerchoice::Viewer::Image},
                          {"bild.GIF", viewerchoice::Viewer::Image},
                          {"kaputt.jpg", viewerchoice::Viewer::Image},
                          {"zeichnung.wmf", viewerchoice::Viewer::None},
                          {"zeichnung.emf", viewerchoice::Viewer::None},
                          {"seite.htm", viewerchoice::Viewer::Text}};
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<p>kein Bild</p>\n");
        file.close();
        EXPECT_EQ(FileViewer::viewerOf(path), c.viewer) << c.name;
    }
}
