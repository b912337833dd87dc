/*
 * Checks how window and main-window settings travel through a SettingsStore backed by a file in a
 * temporary folder. It covers the text rule of settingsBool and the defaults
 * MainWindowSettings::read gives for an empty store. It also covers a write that is read back
 * through a second store on the same file, and the fallbacks for empty or malformed stored text.
 * For WindowPlacement it checks the bounds given when no key exists and how stored state and
 * bounds come back. Each TEST_F gets a fresh fixture, so every test starts from an empty store.
 */
#include "core/base/formsettings.h"
#include "core/base/mainwindowsettings.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/base/windowplacement.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Gives each test its own temporary folder, a store file inside it, and the window size the
// placement falls back to.
class WindowSettingsTest : public testing::Test
{
protected:
    // Declared before m_store because members are built in declaration order, and the store's path
    // is taken from this directory.
    QTemporaryDir m_dir;
    SettingsStore m_store{m_dir.filePath(QStringLiteral("Loftwing.reg"))};
    // The size a window has by design; WindowPlacement::read uses it when nothing is stored for
    // the key.
    const QSize m_designed{960, 680};
};

// Only the text true, in any letter case, reads as true. Any other non-empty text, yes and 1
// included, reads as false. Only the empty string gives back the fallback, whichever it is.
TEST(SettingsBool, ReadsTrueOnlyForTrueInAnyCaseAndEmptyAsDefault)
{
    struct Case
    {
        const char *text;
        bool fallback;
        bool expected;
    };
    const Case cases[] = {
        {"True", false, true}, {"TRUE", false, true}, {"true", false, true}, {"False", true, false},
        {"yes", true, false},  {"1", true, false},    {"", true, true},      {"", false, false},
    };
    // The case's text is streamed with each failure, so the failing row can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(settingsBool(QString::fromLatin1(c.text), c.fallback), c.expected) << c.text;
}

TEST_F(WindowSettingsTest, MainWindowSettingsRoundTripAndDefaults)
{
    // Nothing has been written yet, so every field shown here is its default.
    const MainWindowSettings defaults = MainWindowSettings::read(m_store);
    EXPECT_TRUE(defaults.tooltips);
    EXPECT_TRUE(defaults.logPanelVisible);
    EXPECT_FALSE(defaults.minimizeToTray);
    EXPECT_DOUBLE_EQ(defaults.clientWindowRatio, 0.45);
    EXPECT_EQ(defaults.logPanelAlign, QStringLiteral("alBottom"));

    // Starting from the defaults keeps every field not set below at its default in the written
    // copy.
    MainWindowSettings changed = defaults;
    changed.tooltips = false;
    changed.minimizeToTray = true;
    changed.transferModeAscii = true;
    changed.clientWindowRatio = 0.3;
    changed.skinFile = QStringLiteral("/x/hell.ssk");
    // ASSERT stops the test if write reports failure, so the raw-key and reopen checks never run
    // on an unwritten store.
    ASSERT_TRUE(changed.write(m_store));
    // Booleans are stored as the text True or False. The first raw key is the one that
    // minimizeToTray lands in, and the next one is the key that tooltips lands in.
    EXPECT_EQ(m_store.readString(settingskeys::MainWindow, QStringLiteral("iMinToTray_Checked")), QStringLiteral("True"));
    EXPECT_EQ(m_store.readString(settingskeys::MainWindow, QStringLiteral("Hinweise am Mauszeiger")),
              QStringLiteral("False"));

    // The read goes through a second store opened on the same file, so the values must come from
    // the file and not from the first store object.
    SettingsStore reopened(m_store.filePath());
    const MainWindowSettings read = MainWindowSettings::read(reopened);
    EXPECT_FALSE(read.tooltips);
    EXPECT_TRUE(read.minimizeToTray);
    EXPECT_TRUE(read.transferModeAscii);
    EXPECT_DOUBLE_EQ(read.clientWindowRatio, 0.3);
    EXPECT_EQ(read.skinFile, QStringLiteral("/x/hell.ssk"));
}

TEST_F(WindowSettingsTest, OddStoredValuesFallBackAsTheRulesSay)
{
    const QString key = settingskeys::MainWindow;
    m_store.writeString(key, QStringLiteral("sb_AutoHint"), QStringLiteral("yes"));       // not "true": false
    m_store.writeString(key, QStringLiteral("Folgen1_Checked"), QString());                // empty: default on
    m_store.writeString(key, QStringLiteral("ClientWinRatio"), QStringLiteral("0,6"));     // German decimal comma
    // An empty align text gives alBottom again rather than staying empty.
    m_store.writeString(key, QStringLiteral("SplitterLogBuffer_Align"), QString());
    const MainWindowSettings read = MainWindowSettings::read(m_store);
    EXPECT_FALSE(read.statusBarHints);
    EXPECT_TRUE(read.localFollowsServer);
    EXPECT_DOUBLE_EQ(read.clientWindowRatio, 0.6);
    EXPECT_EQ(read.logPanelAlign, QStringLiteral("alBottom"));

    // Text that is no number at all gives the default ratio 0.45 back.
    m_store.writeString(key, QStringLiteral("ClientWinRatio"), QStringLiteral("breit"));
    EXPECT_DOUBLE_EQ(MainWindowSettings::read(m_store).clientWindowRatio, 0.45);
}

TEST_F(WindowSettingsTest, PlacementWithoutKeyIsDesignedSizeAtTenTen)
{
    // Nothing is stored under Default, so the state is Normal and the bounds are the designed size
    // placed at the point 10,10.
    const WindowPlacement placement = WindowPlacement::read(m_store, settingskeys::Default, m_designed);
    EXPECT_EQ(placement.state, WindowPlacement::Normal);
    EXPECT_EQ(placement.bounds, QRect(QPoint(10, 10), m_designed));
}

TEST_F(WindowSettingsTest, PlacementRules)
{
    struct Case
    {
        const char *what;
        WindowPlacement::State state;
        QRect stored;
        QRect expected; // empty: no bounds restored
    };
    // Row two shows the clamp: a top of -30 comes back as 0 while a left of -20 is kept. For a
    // maximised window a rectangle is written, but bounds reads back as an empty QRect.
    const Case cases[] = {
        {"normal window comes back where it was", WindowPlacement::Normal, QRect(50, 60, 800, 500),
         QRect(50, 60, 800, 500)},
        {"negative top becomes 0, negative left stays", WindowPlacement::Normal, QRect(-20, -30, 700, 450),
         QRect(-20, 0, 700, 450)},
        {"maximised window restores no bounds", WindowPlacement::Maximized, QRect(5, 5, 640, 480), QRect()},
    };
    for (const Case &c : cases) {
        // Every case writes under the same key, so each read sees only the values just written
        // over the previous case.
        ASSERT_TRUE(WindowPlacement::write(m_store, settingskeys::Default, c.state, c.stored)) << c.what;
        const WindowPlacement read = WindowPlacement::read(m_store, settingskeys::Default, m_designed);
        EXPECT_EQ(read.state, c.state) << c.what;
        EXPECT_EQ(read.bounds, c.expected) << c.what;
    }
    // After all three writes the WindowState entry is a single byte, so the state takes one byte
    // in the store.
    EXPECT_EQ(m_store.readBinary(settingskeys::Default, QStringLiteral("WindowState")).size(), 1);
}

} // namespace
