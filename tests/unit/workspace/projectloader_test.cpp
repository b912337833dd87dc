/*
 * Exercises ProjectLoader against a real settings store and project folders inside a temporary
 * home. It checks what the loader leaves in the Workspace, the settings, the session log and the
 * RecordingPresenter that collects user messages. Each test first creates projects through
 * ProjectStore, then drives the loader with loadFileList, switchProject or saveFileList. Damaged
 * list archives are made by writing bytes straight into the project's list file, so the read path
 * meets content the store itself never writes.
 */
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/filelist/liststream.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectstore.h"
#include "core/workspace/projectloader.h"
#include "core/workspace/workspace.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Members are initialised in declaration order, so each may use the ones above it: the store is
// opened from ProgramFolders::settingsFile() after m_home exists, and the loader gets the
// workspace and the messages built before it.
class ProjectLoaderTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    // An empty temporary directory that serves as the project root; a path inside it that is never
    // created serves as a vanished root.
    QTemporaryDir m_site;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;
    Messages m_messages{m_presenter};
    ProjectLoader m_loader{m_workspace, m_messages};

    // Stores a project with default fields, the given root and the password geheim passed through
    // PasswordProtection::protect, which the first test expects back in plain form in
    // config.password. ASSERT_TRUE in a void helper returns only from the helper, so a failed
    // create does not stop the calling test.
    void createProject(const QString &name, const QString &root)
    {
        ProjectSettings settings = projectfields::newProjectSettings();
        settings.setString(QStringLiteral("root"), root);
        settings.setString(QStringLiteral("pw"), PasswordProtection().protect(QStringLiteral("geheim")));
        ASSERT_TRUE(ProjectStore(m_store).create(name, settings));
    }

    // Builds a list row with a fixed size text and a status text taken from statusTextOf, so the
    // state and its text always match.
    static FileEntry entry(const QString &name, EntryState state = EntryState::UpToDate)
    {
        FileEntry result;
        result.entryName = name;
        result.sizeText = QStringLiteral("1.024");
        result.state = state;
        result.statusText = statusTextOf(state);
        return result;
    }
};

// A missing list file is not a failure: the project still loads and becomes LastAccount, the
// absence is reported once, and the list header warns that the list was not refreshed.
TEST_F(ProjectLoaderTest, LoadsSettingsAndRemembersTheProject)
{
    createProject(QStringLiteral("Homepage"), m_site.path());
    m_loader.loadFileList(QStringLiteral("Homepage"), false);
    EXPECT_EQ(m_workspace.currentProject(), QStringLiteral("Homepage"));
    EXPECT_EQ(m_workspace.project().config.password, QStringLiteral("geheim"));
    // The root is compared after cleanPath, which drops any trailing slash, plus one appended
    // slash; a root of /a/b or /a/b/ is expected as /a/b/.
    EXPECT_EQ(m_workspace.project().rootFolder, QDir::cleanPath(m_site.path()) + QLatin1Char('/'));
    EXPECT_EQ(m_store.readString(settingskeys::Default, QStringLiteral("LastAccount")), QStringLiteral("Homepage"));
    EXPECT_EQ(m_presenter.texts(), QStringList{QStringLiteral("Die Dateiliste zum Projekt Homepage ist nicht vorhanden")});
    EXPECT_TRUE(m_workspace.logBuffer().lines().contains(QStringLiteral("Projekt Homepage geladen")));
    EXPECT_EQ(m_workspace.listPresentation().header().caption, QStringLiteral("Dateiliste wurde nicht aktualisiert"));
    EXPECT_TRUE(m_workspace.listPresentation().header().warning);
}

// Appending rows marks the list unsaved, and switching away must save it: coming back shows both
// rows with their states, a clean unsaved flag and no message about a missing list.
TEST_F(ProjectLoaderTest, ListSurvivesSaveAndReloadAndSwitchingSavesTheOldList)
{
    createProject(QStringLiteral("Homepage"), m_site.path());
    createProject(QStringLiteral("Verein"), m_site.path());
    m_loader.loadFileList(QStringLiteral("Homepage"), false);
    m_workspace.fileList().append(entry(QStringLiteral("..\\index.html")));
    m_workspace.fileList().append(entry(QStringLiteral("..\\bilder\\Übersicht.gif"), EntryState::Changed));
    EXPECT_TRUE(m_workspace.fileList().hasUnsavedChanges());

    m_loader.switchProject(QStringLiteral("Verein"), false);
    EXPECT_EQ(m_workspace.currentProject(), QStringLiteral("Verein"));
    // Verein shares the root but has its own list, which does not exist yet, so the workspace list
    // starts empty.
    EXPECT_TRUE(m_workspace.fileList().isEmpty());

    // Clearing here keeps the missing-list message from loading Verein out of the later check that
    // returning to Homepage reports nothing.
    m_presenter.clear();
    m_loader.switchProject(QStringLiteral("Homepage"), false);
    ASSERT_EQ(m_workspace.fileList().size(), 2);
    // The second row shows that a name with backslashes and a non-ASCII letter, and a state other
    // than the default, survive the round trip through the list file.
    EXPECT_EQ(m_workspace.fileList().at(1).entryName, QStringLiteral("..\\bilder\\Übersicht.gif"));
    EXPECT_EQ(m_workspace.fileList().at(1).state, EntryState::Changed);
    EXPECT_FALSE(m_workspace.fileList().hasUnsavedChanges());
    EXPECT_TRUE(m_presenter.texts().isEmpty()) << m_presenter.texts().join('|').toStdString();
    // The right caption counts the reloaded rows: two entries give 2 Dateien.
    EXPECT_EQ(m_workspace.listPresentation().header().rightCaption, QStringLiteral("2 Dateien"));
}

// Two failure paths: a root that no longer exists is reported with its path and the list is not
// imported; a project that was never created is reported as an unreadable project file and becomes
// neither the current project nor LastAccount.
TEST_F(ProjectLoaderTest, FailuresAreToldAndLeaveNothingHalfLoaded)
{
    createProject(QStringLiteral("Weg"), m_site.filePath(QStringLiteral("gibt-es-nicht")));
    m_loader.loadFileList(QStringLiteral("Weg"), false);
    EXPECT_TRUE(m_presenter.texts().constFirst().startsWith(QStringLiteral("Der Stammordner : ")));
    EXPECT_TRUE(m_presenter.texts().constFirst().endsWith(
        QStringLiteral(" existiert nicht mehr.\nDie Dateiliste wird nicht importiert.")));

    m_presenter.clear();
    // This name is only ever touched through setAutorun, never through create.
    ProjectStore(m_store).setAutorun(QStringLiteral("Ohne Datei"), false);
    m_loader.loadFileList(QStringLiteral("Ohne Datei"), false);
    EXPECT_EQ(m_presenter.texts(), QStringList{QStringLiteral("Die Projektdatei Ohne Datei konnte nicht gelesen werden")});
    EXPECT_TRUE(m_workspace.currentProject().isEmpty());
    EXPECT_TRUE(m_store.readString(settingskeys::Default, QStringLiteral("LastAccount")).isEmpty());
}

TEST_F(ProjectLoaderTest, AListWhoseChecksumFailsIsUnreadableThoughItsStreamReads)
{
    createProject(QStringLiteral("Homepage"), m_site.path());
    ASSERT_TRUE(ProjectStore(m_store).writeList(
        QStringLiteral("Homepage"), liststream::write({entry(QStringLiteral("..\\index.html"))}, {})));
    // The checksum is only compared after the stream was read; a changed low byte of it (in the
    // local header and the central directory) leaves the password check and the data intact.
    const QString listFile = ProjectStore::listFile(QStringLiteral("Homepage"));
    QFile file(listFile);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray archive = file.readAll();
    // QByteArray::replace swaps every occurrence of the original four bytes, which is how both
    // copies of the checksum change; XOR with a nonzero value always alters the first byte.
    const QByteArray crc = archive.mid(14, 4);
    QByteArray otherCrc = crc;
    otherCrc[0] = char(crc[0] ^ 0x5A);
    archive.replace(crc, otherCrc);
    // The changed archive has the same length as the file, so writing it from offset zero
    // overwrites the content completely without truncating.
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(archive), archive.size());
    file.close();

    m_loader.loadFileList(QStringLiteral("Homepage"), false);
    EXPECT_EQ(m_presenter.texts(),
              QStringList{QStringLiteral("Die Dateiliste zum Projekt Homepage konnte nicht gelesen werden")});
    EXPECT_TRUE(m_workspace.fileList().isEmpty());
    // The flag records that the unreadable file must be preserved when the list is next saved,
    // which the following test checks on disk.
    EXPECT_TRUE(m_workspace.keepUnreadableListAtSave);
}

// A file that starts like a zip archive but holds only text cannot be read; the first save keeps a
// copy of it beside the new list, and a second save adds no further copy.
TEST_F(ProjectLoaderTest, AnUnreadableListIsKeptBesideTheFirstSave)
{
    createProject(QStringLiteral("Homepage"), m_site.path());
    const QString listFile = ProjectStore::listFile(QStringLiteral("Homepage"));
    {
        QFile damaged(listFile);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("PK\x03\x04 nicht mehr zu retten");
    }
    m_loader.loadFileList(QStringLiteral("Homepage"), false);
    EXPECT_EQ(m_presenter.texts(),
              QStringList{QStringLiteral("Die Dateiliste zum Projekt Homepage konnte nicht gelesen werden")});

    m_workspace.fileList().append(entry(QStringLiteral("..\\neu.html")));
    ASSERT_TRUE(m_loader.saveFileList());
    // The copy is matched by pattern and counted, not looked up by a single fixed name.
    const QStringList kept = QDir(ProgramFolders::projectFolder(QStringLiteral("Homepage")))
                                 .entryList({QStringLiteral("Dateien.zip.unlesbar-*")});
    EXPECT_EQ(kept.size(), 1);
    ASSERT_TRUE(m_loader.saveFileList());
    EXPECT_EQ(QDir(ProgramFolders::projectFolder(QStringLiteral("Homepage")))
                  .entryList({QStringLiteral("Dateien.zip.unlesbar-*")})
                  .size(),
              1)
        << "only the unreadable file is kept, not every later save";
}

} // namespace
