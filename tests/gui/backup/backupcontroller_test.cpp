#include "core/backup/ziparchive.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/filelist/liststream.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"
#include "gui/backup/backupcontroller.h"
#include "gui/backup/homepagebackupdialog.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainwindow.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"
#include "support/testfiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

using test::writeFile;

class BackupMenuTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;

    void createProject(const QString &name)
    {
        ProjectStore projects(m_store);
        ASSERT_TRUE(projects.create(name, ProjectSettings::fromBytes("url=ftp.example.org\r\n")));
        ASSERT_TRUE(projects.writeList(name, liststream::write({}, {})));
    }
};

TEST_F(BackupMenuTest, BackupFromTheMenuAndRestoreWithARestart)
{
    createProject(QStringLiteral("Seite"));
    MainWindow window(m_workspace, &m_presenter);
    window.startUp();
    m_presenter.clear(); // what loading the project said
    window.actions().action(QStringLiteral("backupConfiguration"))->trigger();
    ASSERT_EQ(m_presenter.shown().size(), 1);
    EXPECT_TRUE(m_presenter.shown().first().text.contains(ProgramFolders::programFolder()));
    EXPECT_EQ(m_presenter.shown().first().seconds, 0) << "stays until confirmed";
    EXPECT_TRUE(QFile::exists(ProgramFolders::programFolder(QStringLiteral("Restore.zip"))));

    QSignalSpy restart(&window, &MainWindow::restartRequested);
    m_presenter.clear();
    m_presenter.answerNext(MessageResult::Cancel);
    window.actions().action(QStringLiteral("restoreConfiguration"))->trigger();
    EXPECT_EQ(restart.count(), 0) << "only Ja restores";

    QFile::remove(ProjectStore::listFile(QStringLiteral("Seite")));
    m_presenter.answerNext(MessageResult::Yes);
    window.actions().action(QStringLiteral("restoreConfiguration"))->trigger();
    EXPECT_EQ(restart.count(), 1);
    EXPECT_TRUE(QFile::exists(ProjectStore::listFile(QStringLiteral("Seite"))));
}

TEST_F(BackupMenuTest, ARestoreWithoutArchiveSaysWhereToPutIt)
{
    MainWindow window(m_workspace, &m_presenter);
    window.startUp();
    QSignalSpy restart(&window, &MainWindow::restartRequested);
    window.actions().action(QStringLiteral("restoreConfiguration"))->trigger();
    ASSERT_FALSE(m_presenter.shown().isEmpty());
    EXPECT_TRUE(m_presenter.shown().last().text.contains(QStringLiteral("fehlt die Sicherungsdatei Restore.zip")));
    EXPECT_EQ(restart.count(), 0);
}

TEST_F(BackupMenuTest, AnEarlierVersionsDataIsTakenOverAtStartAndBackedUp)
{
    ASSERT_TRUE(QDir().mkpath(ProgramFolders::configFolder()));
    const auto entry = [](const char *name, const QByteArray &data) {
        return ziparchive::Source{QString::fromUtf8(name), {}, data, ziparchive::Compression::Deflate};
    };
    ASSERT_TRUE(ziparchive::write(ProgramFolders::programFolder(QStringLiteral("Loftwing.con")),
                                  {entry("Alt", "url=ftp.alt.de\r\n"), entry("Alt.ftpbin", liststream::write({}, {}))})
                    .ok);
    MainWindow window(m_workspace, &m_presenter);
    window.startUp();
    EXPECT_EQ(window.projectList()->findText(QStringLiteral("Alt")), 0);
    EXPECT_TRUE(QFile::exists(ProgramFolders::programFolder(QStringLiteral("Restore.zip"))));
    EXPECT_FALSE(QFile::exists(ProgramFolders::programFolder(QStringLiteral("Loftwing.con"))));
}

TEST(HomepageBackupDialogTest, PacksTheListAndEndsOnTheFinishedPage)
{
    test::TemporaryHome home;
    QTemporaryDir site;
    QTemporaryDir target;
    ASSERT_TRUE(writeFile(site.filePath(QStringLiteral("index.html")), "<html>"));
    ASSERT_TRUE(writeFile(site.filePath(QStringLiteral("bilder/a.gif")), "GIF"));
    test::RecordingPresenter presenter;
    Messages messages(presenter);
    HomepageBackupDialog dialog(messages, QStringLiteral("Seite"), site.path() + QLatin1Char('/'),
                                {QStringLiteral("index.html"), QStringLiteral("fehlt.html"), QStringLiteral("bilder/a.gif")},
                                target.path() + QLatin1Char('/'));
    QString proposed;
    dialog.chooseArchive = [&](const QString &name) {
        proposed = name;
        return target.filePath(QStringLiteral("Seite.exe"));
    };
    dialog.findChild<QPushButton *>(QStringLiteral("startBackup"))->click();
    EXPECT_EQ(proposed, target.path() + QStringLiteral("/Seite"));
    EXPECT_EQ(dialog.archivePath(), target.filePath(QStringLiteral("Seite.zip")));
    EXPECT_TRUE(QFile::exists(dialog.archivePath()));
    EXPECT_EQ(dialog.packedCount(), 2);
    EXPECT_EQ(dialog.currentPage()->objectName(), QStringLiteral("Fertig"));
    EXPECT_TRUE(presenter.shown().isEmpty());
}

} // namespace
