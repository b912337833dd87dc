/*
 * Checks the help page shipped in the source tree and the two ways the program opens it. One test
 * reads index.html and uses regular expressions to collect every id and href, requiring unique
 * anchors, one for each topic in kTopics, and existing targets for every link. Two tests copy the
 * page into a temporary home: one calls openHelpTopic on the offscreen platform, which cannot open
 * URLs, and expects a single HelpWindow; the other installs UrlRecorder as the handler for file
 * URLs, so the project manager's help requests are captured instead of starting a browser.
 */
#include "core/base/messages.h"
#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/base/textprompt.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"
#include "gui/projects/projectmanagerdialog.h"
#include "gui/widgets/helpfile.h"
#include "gui/widgets/helpwindow.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Every topic here must have an anchor in the shipped page.
const char *const kTopics[] = {helptopic::kProjectSetup, helptopic::kProjectSettings, helptopic::kExclusions,
                               helptopic::kScheduler, helptopic::kTroubleshooting, helptopic::kEditor};

// The returned path ends with a slash, so callers append a file name directly.
QString shippedHelpFolder()
{
    // The tests folder of the source tree, as Qt's test library knows it.
    return QStringLiteral(QT_TESTCASE_SOURCEDIR "/../data/help/");
}

// Takes the file URLs the program hands to the desktop, instead of starting a browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Qt calls the slot named "open" for every file URL while this object lives; the destructor
    // unregisters it so later code opens URLs normally again.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

class NoPrompt : public TextPrompt
{
public:
    // Always declines, so the dialog never receives text from a prompt.
    bool askText(const QString &, const QString &, bool, QString &) override { return false; }
};

} // namespace

TEST(HelpFile, TheShippedPageHasEveryTopicAndNoDeadLink)
{
    QFile page(shippedHelpFolder() + QStringLiteral("index.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
    const QString html = QString::fromUtf8(page.readAll());

    QStringList ids;
    // Group 1 is the attribute value between the quotes.
    for (const QRegularExpressionMatch &match : QRegularExpression(QStringLiteral(R"re( id="([^"]+)")re")).globalMatch(html))
        ids.append(match.captured(1));
    // A duplicated id makes the set smaller than the list.
    EXPECT_EQ(ids.size(), QSet<QString>(ids.begin(), ids.end()).size()) << "an anchor is there twice";
    for (const char *topic : kTopics)
        EXPECT_TRUE(ids.contains(QLatin1String(topic))) << "no anchor for the topic " << topic;

    for (const QRegularExpressionMatch &match : QRegularExpression(QStringLiteral(R"re(href="([^"]+)")re")).globalMatch(html)) {
        const QString target = match.captured(1);
        // Fragment links must match a collected id; every other link is taken relative to the help
        // folder and must exist as a file.
        if (target.startsWith(QLatin1Char('#')))
            EXPECT_TRUE(ids.contains(target.mid(1))) << "dead link " << target.toStdString();
        else
            EXPECT_TRUE(QFileInfo::exists(shippedHelpFolder() + target)) << "missing file " << target.toStdString();
    }
}

TEST(HelpFile, WithoutABrowserTheHelpOpensInAWindowOfTheProgramAtItsTopic)
{
    // The offscreen platform, like a desktop without a registered browser, cannot open URLs.
    test::TemporaryHome home;
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("help"))));
    ASSERT_TRUE(QFile::copy(shippedHelpFolder() + QStringLiteral("index.html"), home.file(QStringLiteral("help/index.html"))));
    test::RecordingPresenter presenter;
    Messages messages(presenter);

    openHelpTopic(messages, QLatin1String(helptopic::kScheduler));
    // The second call for another topic is expected to reuse the window the first one opened.
    openHelpTopic(messages, QLatin1String(helptopic::kEditor));

    QList<HelpWindow *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<HelpWindow *>(widget); window && window->isVisible())
            windows.append(window);
    }
    ASSERT_EQ(windows.size(), 1) << "one window serves every topic";
    QTextBrowser *browser = windows.first()->browser();
    // The browser shows the copy in the temporary home, not the shipped page.
    EXPECT_EQ(browser->source(), QUrl::fromLocalFile(home.file(QStringLiteral("help/index.html"))));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Zeitplaner")));
    // A link within the page stays in the window.
    emit browser->anchorClicked(QUrl(QStringLiteral("#") + QLatin1String(helptopic::kExclusions)));
    EXPECT_EQ(browser->source(), QUrl::fromLocalFile(home.file(QStringLiteral("help/index.html"))));
    // No message box was shown on the way.
    EXPECT_TRUE(presenter.texts().isEmpty());
    windows.first()->close();
}

TEST(HelpFile, TheProjectManagerOpensItsTopicsInTheProgramFoldersHelp)
{
    test::TemporaryHome home;
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("help"))));
    ASSERT_TRUE(QFile::copy(shippedHelpFolder() + QStringLiteral("index.html"), home.file(QStringLiteral("help/index.html"))));
    SettingsStore store{ProgramFolders::settingsFile()};
    // A minimal project, so the dialog has an entry to show.
    ASSERT_TRUE(ProjectStore(store).create(QStringLiteral("Alpha"), ProjectSettings::fromBytes("user=a\r\n")));
    Workspace workspace{store};
    test::RecordingPresenter presenter;
    NoPrompt prompt;
    UrlRecorder recorder;

    ProjectManagerDialog dialog(workspace, presenter, prompt, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // F1 and the help action each hand one URL to the recorder, in this order: the setup topic,
    // then the settings topic.
    QTest::keyClick(&dialog, Qt::Key_F1);
    dialog.action(QStringLiteral("help"))->trigger();

    QUrl setup = QUrl::fromLocalFile(home.file(QStringLiteral("help/index.html")));
    QUrl settings = setup;
    setup.setFragment(QStringLiteral("Einrichten"));
    settings.setFragment(QStringLiteral("Einstellungen"));
    EXPECT_EQ(recorder.urls, (QList<QUrl>{setup, settings}));
    EXPECT_TRUE(presenter.texts().isEmpty());
}

#include "helpfile_test.moc"
