/*
 * Tests runProjectAutomatically against a stored project whose root holds two small files and
 * whose server settings name a local port with no listener, so any upload attempt fails to
 * connect. SetUp builds the site and the project, and storeList prepares the stored file list
 * either as already sent or as untouched. Each test then runs the project once and reads the
 * AutorunResult, the workspace log and the files left in the project folder. A separate table test
 * pins down which result fields make allWentThrough false.
 */
#include "core/workspace/automaticrun.h"

#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/filelist/changecheck.h"
#include "core/filelist/newfilesearch.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectlock.h"
#include "core/projects/projectstore.h"
#include "core/workspace/projectloader.h"
#include "core/workspace/workspace.h"
#include "support/launchedserver.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

const QString kName = QStringLiteral("Seite");

class AutorunTest : public testing::Test
{
protected:
    // Members are initialised in declaration order, so m_store is built after m_home, m_workspace
    // after m_store and m_messages after m_presenter; these members must keep this order.
    test::TemporaryHome m_home;
    QTemporaryDir m_site;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;
    Messages m_messages{m_presenter};

    void SetUp() override
    {
        test::ensureCoreApplication();
        // Writes one file at the root and one in a subfolder, which mkpath creates first, so the
        // list later holds two entries.
        for (const char *name : {"index.html", "bilder/logo.gif"}) {
            const QString path = m_site.filePath(QString::fromUtf8(name));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            // A failed ASSERT inside SetUp ends the setup, and the test body is then skipped
            // instead of running against a half-built site.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("inhalt");
        }
        ProjectSettings settings = projectfields::newProjectSettings();
        settings.setString(QStringLiteral("root"), m_site.path());
        settings.setString(QStringLiteral("url"), QStringLiteral("127.0.0.1"));
        settings.setString(QStringLiteral("user"), QStringLiteral("web"));
        // Nobody listens there: a connection attempt fails at once.
        settings.setString(QStringLiteral("port"), QString::number(test::freeTcpPort()));
        // The settings hold the protected form of the password, not the plain text.
        settings.setString(QStringLiteral("pw"), PasswordProtection().protect(QStringLiteral("geheim")));
        ASSERT_TRUE(ProjectStore(m_store).create(kName, settings));
    }

    // Stores the list with every file found and, when sent is set, marked as sent (and checked
    // once, which takes the files' digests as the first check of such a list does).
    void storeList(bool sent)
    {
        // The check and the search share the workspace's list update context, and updateFileList
        // fills the loaded list with both site files.
        ProjectLoader loader(m_workspace, m_messages);
        loader.loadFileList(kName, false);
        ChangeCheck check(m_workspace.listUpdateContext(), m_messages);
        NewFileSearch search(m_workspace.listUpdateContext(), m_workspace, m_messages, check);
        check.updateFileList(search, false);
        if (sent) {
            // Copying modifiedText into sentText and marking every entry UpToDate makes the list
            // look fully uploaded.
            m_workspace.fileList().updateAll([](FileEntry &entry) {
                entry.sentText = entry.modifiedText;
                entry.state = EntryState::UpToDate;
                return true;
            });
            check.checkForChanges();
        }
        // Clearing the log after saving leaves only the lines that the run under test writes.
        ASSERT_TRUE(loader.saveFileList());
        m_workspace.logBuffer().clear();
    }

    // logBuffer is reached through a non-const Workspace, and joining the lines with newlines lets
    // tests search the whole log with contains.
    QString log() const { return const_cast<Workspace &>(m_workspace).logBuffer().lines().join(u'\n'); }
};

TEST_F(AutorunTest, AProjectWithNothingToDoIsNotConnectedToAndNotSaved)
{
    storeList(true);
    // The list file's time is taken before the run, so the run can be shown to leave the file
    // unwritten.
    const QDateTime savedAt = QFileInfo(ProjectStore::listFile(kName)).lastModified();

    const AutorunResult result = runProjectAutomatically(m_workspace, m_messages, kName, {});

    EXPECT_TRUE(result.projectAvailable);
    EXPECT_FALSE(result.hadWork);
    EXPECT_TRUE(result.allWentThrough());
    // Without a "Start" line in the log, no upload session was begun.
    EXPECT_FALSE(log().contains(QLatin1String("Start           : "))) << log().toStdString();
    EXPECT_EQ(QFileInfo(ProjectStore::listFile(kName)).lastModified(), savedAt);
    EXPECT_TRUE(QDir(ProgramFolders::projectFolder(kName)).entryList({"*.ftplog", "*.ftpsnd"}).isEmpty());
}

TEST_F(AutorunTest, WorkWithoutAServerFailsButTheListIsSavedAndTheLogWritten)
{
    // Unsent entries give the run work, and the connection to the unused port then fails.
    storeList(false);
    const AutorunResult result = runProjectAutomatically(m_workspace, m_messages, kName, {});

    EXPECT_TRUE(result.hadWork);
    EXPECT_FALSE(result.report.loggedIn);
    EXPECT_FALSE(result.allWentThrough());
    EXPECT_TRUE(result.listSaved);
    EXPECT_EQ(QDir(ProgramFolders::projectFolder(kName)).entryList({"*.ftplog"}).size(), 1);
    // Both site files still count as files to send after the failed run.
    EXPECT_EQ(m_workspace.fileList().totals.filesToSend, 2) << "the entries keep their states";
}

TEST_F(AutorunTest, TheSearchFollowsTheProjectUnlessAlwaysSearchIsSet)
{
    storeList(true);
    // A new file that only a search finds.
    QFile added(m_site.filePath(QStringLiteral("neu.html")));
    ASSERT_TRUE(added.open(QIODevice::WriteOnly));
    added.close();
    {
        // Turning off cbPruefen in the stored settings makes the plain run skip the search, so it
        // finds no work.
        ProjectSettings settings = ProjectSettings::fromBytes(ProjectStore(m_store).readSettingsContainer(kName).data);
        settings.setBool(QStringLiteral("cbPruefen"), false);
        ASSERT_TRUE(ProjectStore(m_store).writeSettings(kName, settings));
    }
    EXPECT_FALSE(runProjectAutomatically(m_workspace, m_messages, kName, {}).hadWork);

    AutorunOptions always;
    always.alwaysSearch = true;
    // alwaysSearch overrides the project setting, the search finds neu.html, and the run has work.
    EXPECT_TRUE(runProjectAutomatically(m_workspace, m_messages, kName, always).hadWork);
}

TEST_F(AutorunTest, ALockedProjectIsLeftAlone)
{
    // The lock is held for the whole test, so the run sees the project as locked.
    const ProjectLock lock(kName);
    ASSERT_TRUE(lock.isLocked());
    const AutorunResult result = runProjectAutomatically(m_workspace, m_messages, kName, {});
    EXPECT_TRUE(result.locked);
    EXPECT_FALSE(result.lockMessage.isEmpty());
    // No project is loaded into the workspace for a locked project.
    EXPECT_TRUE(m_workspace.currentProject().isEmpty());
}

TEST(AutorunResultTest, OnlyARunWhereEverythingWentThroughCountsAsSuccess)
{
    // The exit code of loftwing-cli upload and run follows this: a failure must never read as 0.
    struct Case
    {
        const char *name;
        void (*change)(AutorunResult &);
        bool wentThrough;
    };
    // Each case starts from a fully successful result and changes one field, and only that field
    // decides the outcome.
    const Case cases[] = {
        {"all sent and deleted", [](AutorunResult &) {}, true},
        {"a failed send", [](AutorunResult &r) { r.report.failed = 1; }, false},
        {"a failed server deletion", [](AutorunResult &r) { r.report.deleteFailed = 1; }, false},
        {"jobs left when stopped", [](AutorunResult &r) { r.report.notTried = 2; }, false},
        {"deletions held back", [](AutorunResult &r) { r.report.deletionsHeldBack = 30; }, false},
        {"no login", [](AutorunResult &r) { r.report.loggedIn = false; }, false},
        {"list not saved", [](AutorunResult &r) { r.listSaved = false; }, false},
        {"stopped", [](AutorunResult &r) { r.stopped = true; }, false},
        {"nothing to do", [](AutorunResult &r) { r.hadWork = false; r.report.loggedIn = false; r.listSaved = false; },
         true},
    };
    for (const Case &c : cases) {
        AutorunResult result;
        result.projectAvailable = true;
        result.hadWork = true;
        result.listSaved = true;
        result.report.loggedIn = true;
        result.report.sent = 3;
        result.report.deleted = 1;
        c.change(result);
        EXPECT_EQ(result.allWentThrough(), c.wentThrough) << c.name;
    }
}

} // namespace
