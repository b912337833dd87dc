// The client mode against pyftpdlib: entering and leaving it, both sides filled, F5, moving
// between server folders with the local side following, search, size, downloads and a project
// switch while the mode is shown.
#include "clientmodefixture.h"

#include "core/base/mainwindowsettings.h"
#include "core/transfer/sessiondisplay.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace loftwing;
using namespace loftwing::test;

namespace {


TEST_F(ClientModeTest, EnteringShowsBothSidesAndF5ShowsWhatChanged)
{
    enter();
    EXPECT_EQ(panel().caption(), QStringLiteral("ftp-client : Web"));
    EXPECT_EQ(panel().serverCaption(), QStringLiteral("Server Ordner:     /www          "));
    EXPECT_EQ(namesIn(panel().serverFolderModel()), (QStringList{".", "..", "bilder"}));
    EXPECT_EQ(namesIn(panel().serverFileModel()), QStringList{"index.htm"});
    EXPECT_EQ(panel().localFolder(), m_site.path()) << "the root folder";
    QStringList local = namesIn(panel().localFileModel());
    local.sort();
    EXPECT_EQ(local, (QStringList{".versteckt", "index.htm", "kontakt.htm"})) << "dot-files are files like any other";
    EXPECT_EQ(panel().localFileModel().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Dateien    3"));
    EXPECT_EQ(panel().serverFileModel().sortColumn(), 1) << "both file lists start newest first";
    EXPECT_EQ(panel().serverFileModel().sortOrder(), Qt::DescendingOrder);
    EXPECT_FALSE(m_window->actions().action(QStringLiteral("upload"))->isEnabled());

    writeFile(serverPath("www/neu.htm"), "neu\n");
    writeFile(m_site.filePath(QStringLiteral("lokal-neu.htm")), "neu\n");
    pressF5In(panel().serverFiles());
    EXPECT_TRUE(namesIn(panel().serverFileModel()).contains(QStringLiteral("neu.htm")));
    EXPECT_FALSE(namesIn(panel().localFileModel()).contains(QStringLiteral("lokal-neu.htm"))) << "only the focused side";
    pressF5In(panel().localFiles());
    EXPECT_TRUE(namesIn(panel().localFileModel()).contains(QStringLiteral("lokal-neu.htm")));

    // The focused pane is tinted.
    EXPECT_EQ(panel().localFiles()->palette().color(QPalette::Base), ClientPanel::kFocusColour);
    EXPECT_NE(panel().serverFiles()->palette().color(QPalette::Base), ClientPanel::kFocusColour);

    // A new local folder in the selected one, and all server rows selected.
    ASSERT_TRUE(m_window->actions().execute(QStringLiteral("newLocalFolder")));
    EXPECT_TRUE(QDir(m_site.filePath(QStringLiteral("Neuer Ordner"))).exists());
    ASSERT_TRUE(m_window->actions().execute(QStringLiteral("selectAllServer")));
    EXPECT_EQ(panel().serverFiles()->selectionModel()->selectedRows().size(), 2);

    // Alt+F9 leaves the mode and drops the connection.
    ASSERT_TRUE(m_window->actions().execute(QStringLiteral("stopClient")));
    EXPECT_TRUE(m_window->isFileListMode());
    EXPECT_FALSE(session().isLoggedIn());
    EXPECT_TRUE(m_window->actions().action(QStringLiteral("upload"))->isEnabled());

    // F9 again: a new connection, both sides filled again.
    enter();
    EXPECT_TRUE(session().isLoggedIn());
    EXPECT_TRUE(namesIn(panel().serverFileModel()).contains(QStringLiteral("neu.htm")));
}

// RFC 959 lets a server log the user in on USER alone (230) or answer a right PASS with 202.
class ClientModeLoginTest : public ClientModeTest, public testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        m_serverOptions.fault = QString::fromLatin1(GetParam());
        ClientModeTest::SetUp();
    }
};

TEST_P(ClientModeLoginTest, EntersAndShowsTheServerFolder)
{
    enter();
    EXPECT_EQ(namesIn(panel().serverFileModel()), QStringList{"index.htm"}) << log().toStdString();
    EXPECT_TRUE(session().canContinue());
}

INSTANTIATE_TEST_SUITE_P(Servers, ClientModeLoginTest, testing::Values("login-at-user", "pass-202"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param) == "pass-202" ? "Pass202" : "LoginAtUser";
                         });

TEST_F(ClientModeTest, EveryToolBarCommandIsVisibleAtTheDesignedWindowSize)
{
    enter();
    for (QToolBar *bar : {panel().toolBar(), panel().transferBar()}) {
        for (QAction *action : bar->actions()) {
            if (action->isSeparator())
                continue;
            QWidget *button = bar->widgetForAction(action);
            EXPECT_TRUE(button && button->isVisible()) << action->text().toStdString() << " hides behind the arrow";
        }
    }
}

TEST_F(ClientModeTest, AFolderIsEnteredAndLeftAndTheLocalSideFollows)
{
    enter();
    openFolder(QStringLiteral("bilder"));
    EXPECT_EQ(session().serverFolder(), QStringLiteral("/www/bilder"));
    EXPECT_EQ(namesIn(panel().serverFolderModel()), (QStringList{".", "..", "tief"}));
    EXPECT_EQ(namesIn(panel().serverFileModel()), QStringList{"a.gif"});
    EXPECT_EQ(panel().serverFileModel().index(0, 2).data().toString(), QStringLiteral("3.000"));
    EXPECT_EQ(panel().localFolder(), m_site.filePath(QStringLiteral("bilder"))) << "the local side follows";

    // No local counterpart: the local side stays.
    openFolder(QStringLiteral("tief"));
    EXPECT_EQ(session().serverFolder(), QStringLiteral("/www/bilder/tief"));
    EXPECT_EQ(panel().localFolder(), m_site.filePath(QStringLiteral("bilder")));

    openFolder(QStringLiteral(".."));
    openFolder(QStringLiteral(".."));
    EXPECT_EQ(session().serverFolder(), QStringLiteral("/www"));
    EXPECT_EQ(panel().localFolder(), m_site.path());

    // Without follow mode the local side keeps its folder.
    m_window->actions().action(QStringLiteral("localFollowsServer"))->trigger();
    ASSERT_FALSE(m_window->actions().action(QStringLiteral("localFollowsServer"))->isChecked());
    openFolder(QStringLiteral("bilder"));
    EXPECT_EQ(session().serverFolder(), QStringLiteral("/www/bilder"));
    EXPECT_EQ(panel().localFolder(), m_site.path());

    // Up to the server's root, which has no row "..".
    m_window->actions().execute(QStringLiteral("serverLoginFolder"));
    EXPECT_EQ(session().serverFolder(), QStringLiteral("/www"));
    openFolder(QStringLiteral(".."));
    EXPECT_EQ(session().serverFolder(), QStringLiteral("/"));
    EXPECT_EQ(namesIn(panel().serverFolderModel()), (QStringList{".", "www"}));
}

TEST_F(ClientModeTest, HeaderClicksSortWithOneSharedDirection)
{
    writeFile(serverPath("www/z-gross.bin"), QByteArray(50000, 'z'));
    enter();
    QHeaderView *header = panel().serverFiles()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(panel().serverFileModel().sortOrder(), Qt::AscendingOrder) << "the date column again: oldest first";
    const int sizeAt = header->sectionViewportPosition(2) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(sizeAt, 5));
    EXPECT_EQ(panel().serverFileModel().sortColumn(), 2);
    EXPECT_EQ(panel().localFileModel().sortColumn(), 2) << "Ctrl sorts the other list too";
    EXPECT_EQ(namesIn(panel().serverFileModel()).first(), QStringLiteral("index.htm"));
}

TEST_F(ClientModeTest, SearchAndSizeWalkTheTreeAndSelectedFoldersComeBackWhole)
{
    enter();
    const RemoteTree found = m_window->client().searchServer(QStringLiteral("*.gif"));
    ASSERT_TRUE(found.complete) << log().toStdString();
    ASSERT_EQ(found.files.size(), 1);
    EXPECT_EQ(found.files.first().path, QStringLiteral("/www/bilder/a.gif"));
    EXPECT_EQ(ClientController::searchFilterOf(QStringLiteral("*.htm")), QStringLiteral("htm"));
    EXPECT_EQ(session().serverFolder(), QStringLiteral("/www")) << "the walk goes back where it started";

    selectFolderRow(QStringLiteral("bilder"));
    const std::optional<RemoteTree> measured = m_window->client().measureSelectedFolder();
    ASSERT_TRUE(measured.has_value());
    EXPECT_EQ(measured->totalSize, 3000 + 11);

    QTemporaryDir target;
    panel().selectLocalFolder(target.path());
    selectFolderRow(QStringLiteral("bilder"));
    giveFocus(panel().serverFolders());
    m_window->actions().execute(QStringLiteral("clientDownload"));
    EXPECT_EQ(contentOf(target.filePath(QStringLiteral("bilder/a.gif"))), QByteArray(3000, 'g'));
    EXPECT_EQ(contentOf(target.filePath(QStringLiteral("bilder/tief/b.txt"))), QByteArray("tief unten\n"));

    panel().serverFolders()->clearSelection();
    panel().serverFiles()->selectAll();
    giveFocus(panel().serverFiles());
    m_window->actions().execute(QStringLiteral("clientDownload"));
    EXPECT_EQ(contentOf(target.filePath(QStringLiteral("index.htm"))), QByteArray("<html>neu</html>\n"));
    EXPECT_TRUE(namesIn(panel().localFileModel()).contains(QStringLiteral("index.htm"))) << "the local side is refilled";

    // The row "." brings the folder's contents straight into the local folder.
    QTemporaryDir contents;
    openFolder(QStringLiteral("bilder"));
    panel().selectLocalFolder(contents.path());
    selectFolderRow(QStringLiteral("."));
    giveFocus(panel().serverFolders());
    m_window->actions().execute(QStringLiteral("clientDownload"));
    EXPECT_EQ(contentOf(contents.filePath(QStringLiteral("a.gif"))), QByteArray(3000, 'g'));
    EXPECT_EQ(contentOf(contents.filePath(QStringLiteral("tief/b.txt"))), QByteArray("tief unten\n"));
}

TEST_F(ClientModeTest, MarkedEntriesDownloadFromOneSlashPaths)
{
    FileList &list = m_workspace.fileList();
    list.clear();
    for (const char *name : {"..\\index.htm", "..\\kontakt.htm"}) {
        FileEntry entry;
        entry.entryName = QLatin1String(name);
        entry.sizeText = QStringLiteral("17");
        entry.modifiedText = QStringLiteral("01.01.2020-10:00:00");
        entry.state = EntryState::Changed;
        list.append(entry);
    }
    m_workspace.listPresentation().selection().select({0});
    m_window->uploads().runner().run({UploadSender::DownloadMarked});

    EXPECT_EQ(contentOf(m_site.filePath(QStringLiteral("index.htm"))), QByteArray("<html>neu</html>\n")) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("RETR /www/index.htm"))) << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("//www")));
    const FileEntry &done = list.at(list.find(QStringLiteral("..\\index.htm")));
    EXPECT_EQ(done.state, EntryState::UpToDate);
    EXPECT_EQ(done.transferText.mid(10, 1), QStringLiteral("*"));
    EXPECT_EQ(done.sizeText, QStringLiteral("17"));
    const FileEntry &untouched = list.at(list.find(QStringLiteral("..\\kontakt.htm")));
    EXPECT_EQ(untouched.state, EntryState::Changed) << "an entry not marked stays as it was";
    EXPECT_TRUE(untouched.transferText.isEmpty());
    EXPECT_EQ(contentOf(m_site.filePath(QStringLiteral("kontakt.htm"))), QByteArray("kontakt\n"));
}

TEST_F(ClientModeTest, SelectedLocalFilesGoToTheServerFolderShownAndTheirEntriesCountAsSent)
{
    FileEntry entry;
    entry.entryName = QStringLiteral("..\\kontakt.htm");
    entry.modifiedText = QStringLiteral("01.01.2020-10:00:00");
    entry.state = EntryState::Changed;
    m_workspace.fileList().append(entry);
    enter();
    const int row = namesIn(panel().localFileModel()).indexOf(QStringLiteral("kontakt.htm"));
    ASSERT_GE(row, 0);
    panel().localFiles()->selectionModel()->select(panel().localFileModel().index(row, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Only from the local file list.
    giveFocus(panel().serverFiles());
    m_window->actions().execute(QStringLiteral("clientUpload"));
    EXPECT_FALSE(QFile::exists(serverPath("www/kontakt.htm")));

    giveFocus(panel().localFiles());
    m_window->actions().execute(QStringLiteral("clientUpload"));
    EXPECT_EQ(contentOf(serverPath("www/kontakt.htm")), QByteArray("kontakt\n")) << log().toStdString();
    EXPECT_TRUE(namesIn(panel().serverFileModel()).contains(QStringLiteral("kontakt.htm"))) << "the server side is read again";
    const FileEntry &sent = m_workspace.fileList().at(m_workspace.fileList().find(QStringLiteral("..\\kontakt.htm")));
    EXPECT_EQ(sent.state, EntryState::UpToDate);
    EXPECT_EQ(sent.sentText, sent.modifiedText);
    EXPECT_EQ(sent.transferText.mid(10, 1), QStringLiteral("-"));
}

TEST_F(ClientModeTest, TheRestOfAFileGoesOnFromTheShorterCopyInEitherDirection)
{
    writeFile(serverPath("www/kontakt.htm"), "kon");
    writeFile(m_site.filePath(QStringLiteral("index.htm")), "<html>");
    enter();

    const int local = namesIn(panel().localFileModel()).indexOf(QStringLiteral("kontakt.htm"));
    ASSERT_GE(local, 0);
    panel().localFiles()->selectionModel()->select(panel().localFileModel().index(local, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    giveFocus(panel().localFiles());
    m_window->actions().execute(QStringLiteral("appendUpload"));
    EXPECT_EQ(contentOf(serverPath("www/kontakt.htm")), QByteArray("kontakt\n")) << log().toStdString();

    const int server = namesIn(panel().serverFileModel()).indexOf(QStringLiteral("index.htm"));
    ASSERT_GE(server, 0);
    panel().serverFiles()->selectionModel()->select(panel().serverFileModel().index(server, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    giveFocus(panel().serverFiles());
    m_window->actions().execute(QStringLiteral("resumeDownload"));
    EXPECT_EQ(contentOf(m_site.filePath(QStringLiteral("index.htm"))), QByteArray("<html>neu</html>\n"));
    EXPECT_TRUE(log().contains(QStringLiteral("REST 6"))) << "only the rest travelled: " << log().toStdString();
}

TEST_F(ClientModeTest, ALocalFolderGoesUpWithItsTreeAfterTheQuestionAndComesBackIdentical)
{
    writeFile(m_site.filePath(QStringLiteral("bilder/x.gif")), QByteArray(2048, 'x'));
    writeFile(m_site.filePath(QStringLiteral("bilder/mit blank/Grüße.txt")), "hallo\n");
    writeFile(m_site.filePath(QStringLiteral("bilder/.htaccess")), "ja\n");
    writeFile(m_site.filePath(QStringLiteral("bilder/.git/config")), "nein\n");
    writeFile(m_site.filePath(QStringLiteral("bilder/.well-known/security.txt")), "ja\n");
    QDir().mkpath(serverPath("www/css"));
    enter();

    // Cancel sends nothing.
    m_presenter.answerNext(MessageResult::Cancel);
    m_window->client().uploadLocalFolder(m_site.filePath(QStringLiteral("bilder")), QStringLiteral("/www/css"));
    EXPECT_FALSE(QFile::exists(serverPath("www/css/bilder/x.gif")));
    ASSERT_FALSE(m_presenter.texts().isEmpty());
    EXPECT_TRUE(m_presenter.texts().last().startsWith(QStringLiteral("4 Dateien mit 2,01 kb werden gesendet"))
                || m_presenter.texts().last().startsWith(QStringLiteral("4 Dateien mit 2.01 kb werden gesendet")))
        << m_presenter.texts().last().toStdString();

    m_presenter.answerNext(MessageResult::Yes);
    m_window->client().uploadLocalFolder(m_site.filePath(QStringLiteral("bilder")), QStringLiteral("/www/css"));
    EXPECT_EQ(contentOf(serverPath("www/css/bilder/x.gif")), QByteArray(2048, 'x')) << log().toStdString();
    EXPECT_EQ(contentOf(serverPath("www/css/bilder/mit blank/Grüße.txt")), QByteArray("hallo\n"));
    EXPECT_EQ(contentOf(serverPath("www/css/bilder/.htaccess")), QByteArray("ja\n")) << "dot-files go like any file";
    EXPECT_EQ(contentOf(serverPath("www/css/bilder/.well-known/security.txt")), QByteArray("ja\n"));
    EXPECT_FALSE(QFile::exists(serverPath("www/css/bilder/.git"))) << "tool folders stay home";
    EXPECT_EQ(session().serverFolder(), QStringLiteral("/www")) << "the server side shows its folder again";

    // And back into another local folder, dropped onto it from the server folder list.
    openFolder(QStringLiteral("css"));
    QTemporaryDir back;
    selectFolderRow(QStringLiteral("bilder"));
    m_window->client().downloadFoldersInto(back.path());
    EXPECT_EQ(contentOf(back.filePath(QStringLiteral("bilder/x.gif"))), QByteArray(2048, 'x'));
    EXPECT_EQ(contentOf(back.filePath(QStringLiteral("bilder/mit blank/Grüße.txt"))), QByteArray("hallo\n"));
    EXPECT_EQ(panel().localFolder(), back.path()) << "the tree shows the folder dropped on";
}

TEST_F(ClientModeTest, SwitchingProjectEmptiesTheServerSideAndStartsTheClientAgain)
{
    createProject(QStringLiteral("Bilder"), QStringLiteral("/www/bilder"));
    // The list was filled at start-up, before this project existed.
    QComboBox *projects = m_window->projectList();
    if (projects->findText(QStringLiteral("Bilder")) < 0)
        projects->addItem(QStringLiteral("Bilder"));
    enter();
    ASSERT_EQ(namesIn(panel().serverFileModel()), QStringList{"index.htm"});

    QStringList filesSeenOnReset;
    QObject::connect(&panel().serverFileModel(), &QAbstractItemModel::modelReset, m_window.get(),
                     [&] { filesSeenOnReset.append(namesIn(panel().serverFileModel()).join(u',')); });
    projects->setCurrentIndex(projects->findText(QStringLiteral("Bilder")));
    emit projects->activated(projects->currentIndex());

    EXPECT_EQ(m_workspace.currentProject(), QStringLiteral("Bilder"));
    ASSERT_FALSE(filesSeenOnReset.isEmpty());
    EXPECT_EQ(filesSeenOnReset.first(), QString()) << "the old server side is emptied first";
    EXPECT_FALSE(m_window->isFileListMode());
    EXPECT_TRUE(session().isLoggedIn());
    EXPECT_EQ(panel().caption(), QStringLiteral("ftp-client : Bilder"));
    EXPECT_EQ(session().serverFolder(), QStringLiteral("/www/bilder"));
    EXPECT_EQ(namesIn(panel().serverFileModel()), QStringList{"a.gif"});
}

TEST_F(ClientModeTest, ThePaneRatioFollowsTheSplitterAndIsKeptAndTheConnectionKeptAlive)
{
    enter();
    auto *rows = panel().findChild<QSplitter *>(QStringLiteral("clientPaneRows"));
    ASSERT_NE(rows, nullptr);
    const int height = rows->height();
    ASSERT_GT(height, 100);
    EXPECT_NEAR(double(rows->sizes().first()) / height, 0.45, 0.02) << "the designed share at first";
    emit rows->splitterMoved(height / 4, 1);
    EXPECT_NEAR(panel().ratio(), 0.25, 0.01);

    // Sixty idle seconds in the client mode send a PWD to keep the connection.
    m_window->actions().action(QStringLiteral("keepClientConnection"))->setChecked(true);
    const qsizetype before = log().count(QStringLiteral("> PWD"));
    for (int second = 0; second < 60; ++second)
        m_window->session().display().trafficTick(false);
    EXPECT_EQ(log().count(QStringLiteral("> PWD")), before + 1);

    m_window->close();
    EXPECT_NEAR(MainWindowSettings::read(m_store).clientWindowRatio, 0.25, 0.01);
}

// Every reply of the server comes late, so that a walk takes long enough to be stopped.
class SlowClientModeTest : public ClientModeTest
{
protected:
    SlowClientModeTest()
    {
        m_serverOptions.fault = QStringLiteral("slow");
        m_serverOptions.delayMs = 150;
    }
};

// "Stop" ends the request that waits, as it does for uploads: the connection is dropped and the
// window goes back to the file list.
TEST_F(SlowClientModeTest, StopEndsALongWalkAndTheWindowStaysUsable)
{
    enter();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QTimer::singleShot(400, m_window.get(), [&] { m_window->actions().execute(QStringLiteral("stop")); });
    QElapsedTimer elapsed;
    elapsed.start();
    const RemoteTree tree = m_window->client().searchServer(QStringLiteral("*"));
    EXPECT_FALSE(tree.complete) << "stopped before the last folder";
    EXPECT_LT(elapsed.elapsed(), 1500) << "a whole walk takes several seconds here";
    EXPECT_GT(ticks, 5) << "the window went on handling events while the walk waited";
    EXPECT_FALSE(m_workspace.abortFlag().isSet()) << "the next command may run";
}

} // namespace

TEST_F(ClientModeTest, DropsBetweenThePanesTransferWhatWasDraggedAndOtherDropsAreRefused)
{
    enter();
    ClientController &client = m_window->client();
    ClientPanel &p = panel();
    const QPoint somewhere(5, 5);
    const struct
    {
        QWidget *target;
        QWidget *source;
    } refused[] = {
        {p.serverFiles(), p.serverFiles()},     {p.serverFiles(), p.serverFolders()}, {p.localFiles(), p.localTree()},
        {p.localTree(), p.localFiles()},        {p.serverFolders(), p.serverFiles()}, {p.serverFiles(), nullptr},
    };
    for (const auto &drop : refused)
        EXPECT_FALSE(client.dropOn(drop.target, drop.source, somewhere, false));

    // A local folder dropped on the server's "." row lands in the current server folder with its
    // structure, after the question how many files go.
    writeFile(m_site.filePath(QStringLiteral("neu/unter/c.txt")), "c\n");
    p.selectLocalFolder(m_site.filePath(QStringLiteral("neu")));
    const QModelIndex dot = p.serverFolderModel().index(p.serverFolderModel().rowOf(QStringLiteral(".")), 0);
    m_presenter.answerNext(MessageResult::Yes);
    ASSERT_TRUE(client.dropOn(p.serverFolders(), p.localTree(), p.serverFolders()->visualRect(dot).center(), true));
    EXPECT_EQ(contentOf(serverPath("www/neu/unter/c.txt")), QByteArray("c\n")) << log().toStdString();

    // A server folder dropped on a folder of the local tree comes back whole inside it; ".." alone
    // is refused.
    QTemporaryDir target;
    p.selectLocalFolder(target.path());
    QApplication::processEvents();
    const QPoint onTarget = p.localTree()->visualRect(p.localTree()->currentIndex()).center();
    selectFolderRow(QStringLiteral(".."));
    EXPECT_FALSE(client.dropOn(p.localTree(), p.serverFolders(), onTarget, false));
    selectFolderRow(QStringLiteral("bilder"));
    ASSERT_TRUE(client.dropOn(p.localTree(), p.serverFolders(), onTarget, true));
    EXPECT_EQ(contentOf(target.filePath(QStringLiteral("bilder/a.gif"))), QByteArray(3000, 'g'));
    EXPECT_EQ(contentOf(target.filePath(QStringLiteral("bilder/tief/b.txt"))), QByteArray("tief unten\n"));
}
