/*
 * Exercises uploads through the main window against a local pyftpdlib server and checks what
 * arrives on the server and what the window reports. SetUp writes two site files, index.html and
 * bilder/logo.png, creates a "Web" project for the server and starts the window, so each test
 * begins with an unlisted site. Tests trigger actions by name through run(), answer message boxes
 * in advance with the recording presenter's answerNext, and compare server files, file list
 * states, texts in the window and the STOR commands counted in the log. The server check test
 * reads its modal dialog from a polling timer, because the verify action does not return while the
 * dialog is open.
 */
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/filelist/filelist.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainstatusbar.h"
#include "gui/mainwindow/headerpanel.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/mainwindow/runmessagebar.h"
#include "gui/transfer/servercheckdialog.h"
#include "gui/transfer/uploadcontroller.h"
#include "support/ftptestservers.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Creates missing parent folders first, so nested paths such as bilder/logo.png can be written; a
// failed ASSERT_TRUE here ends only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as "<missing>", so comparing two absent files fails
    // instead of matching two empty arrays.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The main window on a small site whose project points at a local pyftpdlib server; the user
// updates the list and uploads as in the window.
class UploadWindowTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    QTemporaryDir m_site;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;
    test::PyftpdlibServer m_server;
    // Declared last so it is destroyed first, before the workspace and store it was built from.
    std::unique_ptr<MainWindow> m_window;

    void SetUp() override
    {
        m_workspace.setWaitHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
        // Unlike the session tests, a server that does not start stops the test here.
        const QString problem = m_server.start();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        writeFile(m_site.filePath(QStringLiteral("index.html")), "<html>Start</html>\n");
        // The explicit length of 10 is needed because the content holds a zero byte; the
        // pointer-only QByteArray constructor would stop at it.
        writeFile(m_site.filePath(QStringLiteral("bilder/logo.png")), QByteArray("\x89PNG\r\n\x1a\n\0\1", 10));
        ProjectSettings settings = projectfields::newProjectSettings();
        settings.setString(QStringLiteral("root"), m_site.path());
        settings.setBool(QStringLiteral("cbPruefen"), false);
        settings.setString(QStringLiteral("url"), m_server.address());
        settings.setString(QStringLiteral("port"), QString::number(m_server.port()));
        settings.setString(QStringLiteral("user"), test::PyftpdlibServer::user());
        settings.setString(QStringLiteral("pw"),
                           PasswordProtection::fromSettings(m_store).protect(test::PyftpdlibServer::password()));
        settings.setString(QStringLiteral("usever"), QStringLiteral("1"));
        ASSERT_TRUE(ProjectStore(m_store).create(QStringLiteral("Web"), settings));
        m_store.writeString(settingskeys::Default, QStringLiteral("LastAccount"), QStringLiteral("Web"));
        m_window = std::make_unique<MainWindow>(m_workspace, &m_presenter);
        m_window->startUp();
    }

    // Looks the action up by its name and triggers it; a misspelt name yields a null action.
    void run(const char *action) { m_window->actions().action(QLatin1String(action))->trigger(); }
    // Server files lie under the server's root folder with forward-slash paths, unlike the file
    // list keys.
    QString serverFile(const QString &name) const { return m_server.rootFolder() + u'/' + name; }
    QString log() { return m_workspace.logBuffer().lines().join(u'\n'); }
    // STOR of every connection: a new project uploads over several, whose lines carry their number.
    qsizetype storCount() { return log().count(QRegularExpression(QStringLiteral("> (\\[\\d\\] )?STOR "))); }
};

TEST_F(UploadWindowTest, UpdatingAndUploadingSendsTheSiteThenOnlyWhatChanged)
{
    run("updateList");
    // One entry for each of the two site files.
    ASSERT_EQ(m_workspace.fileList().size(), 2);
    run("upload");
    EXPECT_EQ(readFile(serverFile(QStringLiteral("index.html"))), readFile(m_site.filePath(QStringLiteral("index.html"))))
        << log().toStdString();
    EXPECT_EQ(readFile(serverFile(QStringLiteral("bilder/logo.png"))),
              readFile(m_site.filePath(QStringLiteral("bilder/logo.png"))));
    for (qsizetype row = 0; row < m_workspace.fileList().size(); ++row)
        EXPECT_EQ(m_workspace.fileList().at(row).state, EntryState::UpToDate) << row;
    // STOR lines accumulate in the log across uploads: two now, one per file.
    EXPECT_EQ(storCount(), 2);
    // The progress bar is back at 0 after the upload.
    EXPECT_EQ(m_window->statusPanels()->progressBar()->value(), 0) << "the progress display is cleared at the end";
    EXPECT_TRUE(m_window->actions().action(QStringLiteral("upload"))->isEnabled());
    EXPECT_TRUE(m_window->projectList()->isEnabled());

    writeFile(m_site.filePath(QStringLiteral("index.html")), "<html>Neu, und etwas länger</html>\n");
    {
        QFile changed(m_site.filePath(QStringLiteral("index.html")));
        ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
        // Moving the modification time 120 s ahead makes it differ from the one seen at the first
        // upload, however quickly this write follows it.
        changed.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime);
    }
    run("updateList");
    run("upload");
    // The log still holds the two earlier STOR lines, so 3 means exactly one more file was sent.
    EXPECT_EQ(storCount(), 3) << "only the changed file is sent again";
    EXPECT_EQ(readFile(serverFile(QStringLiteral("index.html"))), "<html>Neu, und etwas länger</html>\n");
}

TEST_F(UploadWindowTest, NothingToDoAsksAndConnectsNowhere)
{
    // No list was updated, so the upload finds nothing and asks; answering No must leave the log
    // without a "> USER" login.
    m_presenter.answerNext(MessageResult::No);
    run("upload");
    ASSERT_FALSE(m_presenter.texts().isEmpty());
    EXPECT_TRUE(m_presenter.texts().last().startsWith(QStringLiteral("Es sind keine Dateien zu senden")));
    EXPECT_FALSE(log().contains(QStringLiteral("> USER")));
}

TEST_F(UploadWindowTest, DeletingMarkedFilesOnTheServerAsksFirst)
{
    run("updateList");
    run("upload");
    ASSERT_TRUE(QFileInfo::exists(serverFile(QStringLiteral("index.html"))));
    // File list entries are keyed by paths with a "..\" prefix and backslashes.
    const qsizetype row = m_workspace.fileList().find(QStringLiteral("..\\index.html"));
    ASSERT_GE(row, 0);
    m_workspace.listPresentation().selection().select({row});

    // Declining the question must leave the file on the server.
    m_presenter.answerNext(MessageResult::No);
    run("deleteMarkedOnServer");
    EXPECT_TRUE(QFileInfo::exists(serverFile(QStringLiteral("index.html"))));

    // Selected again, so the second run does not depend on what the first one left selected.
    m_workspace.listPresentation().selection().select({row});
    m_presenter.answerNext(MessageResult::Yes);
    run("deleteMarkedOnServer");
    EXPECT_FALSE(QFileInfo::exists(serverFile(QStringLiteral("index.html")))) << log().toStdString();
    // Deleting on the server does not remove the entries from the file list.
    EXPECT_EQ(m_workspace.fileList().size(), 2) << "deleting marked files keeps their entries";
}

TEST_F(UploadWindowTest, AFailedUploadShowsWhatAndWhyInTheWindowAndAGoodOneSaysSoInTheStatusLine)
{
    run("updateList");
    m_workspace.project().config.password = QStringLiteral("falsch");
    run("upload");
    RunMessageBar *bar = m_window->runMessageBar();
    ASSERT_FALSE(bar->isHidden()) << log().toStdString();
    // The bar shows the outcome, the reason carrying the server's 530 reply, and the count of
    // files left for the next upload.
    EXPECT_EQ(bar->text(), QStringLiteral("Der Upload ist fehlgeschlagen, es wurde nichts übertragen.\n"
                                          "Grund: Anmeldung beim Server fehlgeschlagen: 530 Authentication failed.\n"
                                          "2 Dateien bleiben für den nächsten Upload."))
        << log().toStdString();
    EXPECT_TRUE(m_window->fileListHeader()->captionWarning());
    EXPECT_EQ(m_window->fileListHeader()->caption(),
              QStringLiteral("Letzter Upload fehlgeschlagen: 2 Dateien nicht übertragen"));
    // A failed upload leaves the upload action enabled.
    EXPECT_TRUE(m_window->actions().action(QStringLiteral("upload"))->isEnabled()) << "the window is not blocked";

    // The bar's close button hides it.
    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(bar->isHidden());

    m_workspace.project().config.password = test::PyftpdlibServer::password();
    run("upload");
    // A successful upload keeps the bar hidden and reports its result in the status panel instead.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(m_window->statusPanels()->panelText(MainStatusBar::Status), QStringLiteral("Fertig: 2 Dateien übertragen"))
        << log().toStdString();
}

} // namespace

namespace {

TEST_F(UploadWindowTest, ServerCheckShowsWhatIsMissingAndMarksItForSending)
{
    run("updateList");
    run("upload");
    // After a full upload, one file is removed from the server and one unknown file is added,
    // giving one missing and one foreign finding.
    ASSERT_TRUE(QFile::remove(serverFile(QStringLiteral("bilder/logo.png"))));
    writeFile(serverFile(QStringLiteral("fremd.html")), "nicht von uns\n");

    QStringList rows;
    QString summary;
    // The dialog comes after the connection and the walk: wait for it, then read it and mark.
    QTimer poll;
    poll.setInterval(20);
    // Every 20 ms tick looks for a modal ServerCheckDialog; the timer stops on the first hit, so
    // the dialog is read and "mark" clicked only once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<ServerCheckDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        auto *findings = dialog->findChild<QTreeWidget *>(QStringLiteral("findings"));
        for (int row = 0; row < findings->topLevelItemCount(); ++row)
            rows << findings->topLevelItem(row)->text(0) + u' ' + findings->topLevelItem(row)->text(1);
        summary = dialog->findChild<QLabel *>(QStringLiteral("summary"))->text();
        dialog->findChild<QPushButton *>(QStringLiteral("mark"))->click();
    });
    poll.start();
    // The verify action connects, walks the server and shows the dialog; the poll fires inside its
    // event loop.
    run("verifyServer");
    // Each row is the finding in column 0 followed by the server path in column 1.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("fehlt /bilder/logo.png"), QStringLiteral("unbekannt /fremd.html")}))
        << log().toStdString();
    // The foreign file does not count among the missing ones: 1 missing, 0 of another size.
    EXPECT_TRUE(summary.startsWith(QStringLiteral("1 fehlen, 0 andere Größe"))) << summary.toStdString();
    const qsizetype row = m_workspace.fileList().find(QStringLiteral("..\\bilder\\logo.png"));
    ASSERT_GE(row, 0);
    // Marking turns the missing file's entry into Changed, so one file is due for sending.
    EXPECT_EQ(m_workspace.fileList().at(row).state, EntryState::Changed);
    EXPECT_EQ(m_workspace.fileList().totals.filesToSend, 1);
}

} // namespace
