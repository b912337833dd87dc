/*
 * Tests the reachability dialog with a settings file in a temporary folder: a trace route to the
 * given host, the remembered address list, the browser button's state, and the refusal of a
 * malformed IP.
 */
#include "core/base/messages.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/tools/icmpping.h"
#include "gui/tools/reachabilitydialog.h"
#include "support/recordingpresenter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

TEST(ReachabilityDialog, TracesTheProjectsHostAndRemembersIt)
{
    // The trace needs working ICMP pings, so if a ping to the loopback address fails the test is
    // skipped with the ping's error text.
    const PingReply probe = pingHost(QStringLiteral("127.0.0.1"), 1000, 32, false);
    if (!probe.success)
        GTEST_SKIP() << probe.error.toStdString();
    QTemporaryDir folder;
    SettingsStore store(folder.filePath(QStringLiteral("s.reg")));
    test::RecordingPresenter presenter;
    Messages messages(presenter);
    // The host given to the constructor becomes the address box text, the trace becomes the
    // selected operation, and the address is stored once under MRUdns.
    ReachabilityDialog dialog(store, messages, QStringLiteral("2130706433"));
    EXPECT_EQ(dialog.operationBox()->currentIndex(), ReachabilityDialog::Trace);
    EXPECT_EQ(dialog.addressBox()->currentText(), QStringLiteral("2130706433"));
    EXPECT_EQ(store.valueNames(settingskeys::Base + QStringLiteral("\\MRUdns")).size(), 1);

    dialog.run();
    // The expected output is a header line, hop lines from index 2 with hop 1 at the loopback
    // address, and a closing line; run returns only after the trace is done, as isBusy confirms.
    const QStringList lines = dialog.results()->toPlainText().split(u'\n');
    ASSERT_GE(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("Trace Route : 2130706433"));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral(" 1  ")) && lines.at(2).contains(QStringLiteral("127.0.0.1")))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Trace Route komplett"));
    EXPECT_FALSE(dialog.isBusy());

    // Typed but not chosen from the list: nothing starts.
    dialog.addressBox()->setEditText(QStringLiteral("nicht.gewaehlt.example"));
    dialog.results()->clear();
    dialog.run();
    EXPECT_TRUE(dialog.results()->toPlainText().isEmpty());
}

TEST(ReachabilityDialog, BrowserStartsAtTheSetWebSiteElseAtTheProjectsServer)
{
    QTemporaryDir folder;
    SettingsStore store(folder.filePath(QStringLiteral("s.reg")));
    test::RecordingPresenter presenter;
    Messages messages(presenter);
    const auto button = [](const ReachabilityDialog &dialog) {
        return dialog.findChild<QPushButton *>(QStringLiteral("browserButton"));
    };
    // With an empty host and a fresh store, the browser button has no target and stays disabled.
    ReachabilityDialog without(store, messages, QString());
    ASSERT_NE(button(without), nullptr);
    EXPECT_FALSE(button(without)->isEnabled()) << "nowhere to go";
    ReachabilityDialog withHost(store, messages, QStringLiteral("www.example.org"));
    EXPECT_TRUE(button(withHost)->isEnabled()) << "the project's server as a web address";
}

TEST(ReachabilityDialog, AWrongIpIsRefused)
{
    QTemporaryDir folder;
    SettingsStore store(folder.filePath(QStringLiteral("s.reg")));
    test::RecordingPresenter presenter;
    Messages messages(presenter);
    ReachabilityDialog dialog(store, messages, QString());
    // Three parts, one of them above 255, make this address malformed; lookUpName must report it
    // with exactly one message.
    dialog.ipEdit()->setText(QStringLiteral("300.1.2"));
    dialog.lookUpName();
    ASSERT_EQ(presenter.shown().size(), 1);
    EXPECT_EQ(presenter.shown().first().text, QStringLiteral("Fehlerhafte IP angegeben"));
}

} // namespace
