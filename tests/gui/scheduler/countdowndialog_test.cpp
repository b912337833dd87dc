/*
 * Checks the countdown dialog that runs before and after automatic projects. Each test builds the
 * dialog on a settings file in its own temporary folder and drives it through its modal loop. A
 * short step lets the count run out and accept. A long step keeps it open so the button, Escape or
 * closing can reject it first. It also checks that the dialog's last position is stored under one
 * key and used again next time, with a window above the screen moved down and a maximized state
 * kept.
 */
#include "core/base/settingsstore.h"
#include "core/base/windowplacement.h"
#include "gui/scheduler/countdowndialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace loftwing;
using namespace std::chrono_literals;

namespace {

// The dialog stores its placement under this key as the values Left, Top and WindowState. The last
// test reads those values back and also writes them directly with WindowPlacement::write.
const QString kPlacementKey = QStringLiteral("Software\\Orvanta\\Loftwing\\Warten");

class CountdownDialogTest : public testing::Test
{
protected:
    QTemporaryDir m_dir;
    // Declared after m_dir, so the temporary folder exists before the store takes a path inside
    // it. Swapping the two members would hand the store a path in a folder not yet made.
    SettingsStore m_store{m_dir.filePath(QStringLiteral("Loftwing.reg"))};
};

TEST_F(CountdownDialogTest, CountsDownAndGoesOnWhenTheTimeRunsOut)
{
    // The last argument is the length of one counted second. At 5 ms, exec() returns after about
    // 15 ms instead of 3 s.
    CountdownDialog dialog(m_store, QStringLiteral("Autoprojekt abbrechen"), 3, nullptr, 5ms);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Loftwing Autoprojekt"));
    EXPECT_EQ(dialog.button()->text(), QStringLiteral("Autoprojekt abbrechen"));
    EXPECT_EQ(dialog.label()->text(), QStringLiteral("Warte noch 3 Sekunden"));
    EXPECT_EQ(dialog.progressBar()->maximum(), 3);
    // The bar starts full: maximum and value both equal the 3 seconds given.
    EXPECT_EQ(dialog.progressBar()->value(), 3);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.label()->text(), QStringLiteral("Warte noch 0 Sekunden"));
    // Once the time is up the label reads 0, but the bar stops at 1 rather than emptying. This
    // test fixes that pair of values.
    EXPECT_EQ(dialog.progressBar()->value(), 1);
}

TEST_F(CountdownDialogTest, TheButtonEscapeAndTheCloseButtonCancel)
{
    const std::vector<std::pair<const char *, std::function<void(CountdownDialog &)>>> ways = {
        {"button", [](CountdownDialog &d) { QTest::mouseClick(d.button(), Qt::LeftButton); }},
        {"Escape", [](CountdownDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close button", [](CountdownDialog &d) { d.close(); }},
    };
    for (const auto &[what, cancel] : ways) {
        // A 10 s step means the countdown cannot accept by itself before the queued cancel runs.
        CountdownDialog dialog(m_store, QStringLiteral("Programm nicht beenden"), 3, nullptr, 10s);
        // A zero-delay shot fires only once exec() has entered its event loop, so the cancel acts
        // on the open modal dialog. cancel is bound by init-capture because a structured binding
        // cannot be captured directly before C++20.
        QTimer::singleShot(0, &dialog, [&dialog, &cancel = cancel] { cancel(dialog); });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected) << what;
    }
}

TEST_F(CountdownDialogTest, StandsWhereItStoodLastTime)
{
    {
        CountdownDialog dialog(m_store, QStringLiteral("x"), 5, nullptr, 10s);
        QTimer::singleShot(0, &dialog, [&dialog] {
            // The geometry is set from inside the modal loop, so the value the dialog stores on
            // reject is this rectangle.
            dialog.setGeometry(QRect(120, 140, 330, 150));
            dialog.reject();
        });
        dialog.exec();
    }
    EXPECT_EQ(m_store.readInteger(kPlacementKey, QStringLiteral("Left"), -1), 120);
    EXPECT_EQ(m_store.readInteger(kPlacementKey, QStringLiteral("Top"), -1), 140);
    // A normal, not maximized, window is stored as a single zero byte.
    EXPECT_EQ(m_store.readBinary(kPlacementKey, QStringLiteral("WindowState")), QByteArray(1, '\0'));
    {
        CountdownDialog dialog(m_store, QStringLiteral("x"), 5, nullptr, 10s);
        EXPECT_EQ(dialog.geometry(), QRect(120, 140, 330, 150));
    }

    // A stored top of -30 lies above the screen. The new dialog keeps x = 50 but moves the top to
    // 0.
    WindowPlacement::write(m_store, kPlacementKey, WindowPlacement::Normal, QRect(50, -30, 330, 150));
    CountdownDialog raised(m_store, QStringLiteral("x"), 5, nullptr, 10s);
    EXPECT_EQ(raised.geometry().topLeft(), QPoint(50, 0));

    WindowPlacement::write(m_store, kPlacementKey, WindowPlacement::Maximized, QRect(50, 60, 330, 150));
    CountdownDialog maximized(m_store, QStringLiteral("x"), 5, nullptr, 10s);
    EXPECT_TRUE(maximized.windowState() & Qt::WindowMaximized);
    // With the maximized state restored, the window no longer sits at the stored corner.
    EXPECT_NE(maximized.geometry().topLeft(), QPoint(50, 60));
}

} // namespace
