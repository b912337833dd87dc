/*
 * Exercises copying, renaming and removing projects against a real settings store inside a
 * temporary home. The fixture builds each project through the project store with a "user" setting
 * and a one-entry file list. Each test then reads both containers back under the old and new
 * names. The tests check four things: a copy leaves the source intact; a rename carries the
 * digests file along and deletes the old folder; a target equal to the source or to another
 * project, compared without regard to case, changes nothing; and an unreadable list container
 * makes a rename fail before anything is removed.
 */
#include "core/base/privatefiles.h"
#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/filelist/liststream.h"
#include "core/projects/projectoperations.h"
#include "core/projects/projectstore.h"
#include "support/temporaryhome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

class ProjectOperationsTest : public testing::Test
{
protected:
    // Members are built in declaration order, so the home exists before the settings file path is
    // taken, and the store exists before the project store and the operations are handed it.
    test::TemporaryHome m_home;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    ProjectStore m_projects{m_store};
    ProjectOperations m_operations{m_store};

    // Writes the settings container first, then the list container. An ASSERT failing here returns
    // from this helper only, and gtest then marks the test as failed.
    void createProject(const QString &name, const QString &user)
    {
        ProjectSettings settings;
        settings.setString(QStringLiteral("user"), user);
        ASSERT_TRUE(m_projects.create(name, settings));
        std::vector<FileEntry> entries{
            FileEntry{QStringLiteral("..\\index.html"), {}, {}, QStringLiteral("10"), {}, {}, {}, EntryState::UpToDate}};
        ASSERT_TRUE(m_projects.writeList(name, liststream::write(entries, {})));
    }

    // When the settings container does not read as Ok, this returns a fixed marker text, so a
    // broken container shows up as a mismatched user rather than as an empty one.
    QString userOf(const QString &name) const
    {
        const ProjectContainer::ReadResult read = m_projects.readSettingsContainer(name);
        return read.status == ProjectContainer::Status::Ok ? ProjectSettings::fromBytes(read.data).value(QStringLiteral("user"))
                                                           : QStringLiteral("<unlesbar>");
    }

    // Parses whatever bytes the list container read returns, without checking its status.
    size_t listSizeOf(const QString &name) const
    {
        return liststream::read(m_projects.readListContainer(name).data).entries.size();
    }
};

TEST_F(ProjectOperationsTest, CopyWritesBothContainersUnderTheNewName)
{
    createProject(QStringLiteral("Alpha"), QStringLiteral("alpha-user"));
    ASSERT_EQ(m_operations.copy(QStringLiteral("Alpha"), QStringLiteral("Beta")), ProjectOperations::Outcome::Done);
    EXPECT_EQ(m_projects.names(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_EQ(userOf(QStringLiteral("Beta")), QStringLiteral("alpha-user"));
    EXPECT_EQ(listSizeOf(QStringLiteral("Beta")), 1u);
    // The source keeps its settings after the copy.
    EXPECT_EQ(userOf(QStringLiteral("Alpha")), QStringLiteral("alpha-user"));
}

TEST_F(ProjectOperationsTest, RenameMovesTheProjectAndRemovesTheOldFolder)
{
    createProject(QStringLiteral("Alpha"), QStringLiteral("alpha-user"));
    // The digests file is written before the rename so the test can see that it moves with the
    // project.
    ASSERT_TRUE(privatefiles::writeFile(ProjectStore::digestsFile(QStringLiteral("Alpha")), "Digests"));
    ASSERT_EQ(m_operations.rename(QStringLiteral("Alpha"), QStringLiteral("Gamma")), ProjectOperations::Outcome::Done);
    EXPECT_EQ(m_projects.names(), QStringList{QStringLiteral("Gamma")});
    EXPECT_EQ(userOf(QStringLiteral("Gamma")), QStringLiteral("alpha-user"));
    EXPECT_EQ(listSizeOf(QStringLiteral("Gamma")), 1u);
    QFile digests(ProjectStore::digestsFile(QStringLiteral("Gamma")));
    ASSERT_TRUE(digests.open(QIODevice::ReadOnly)) << "the content digests go along";
    EXPECT_EQ(digests.readAll(), "Digests");
    // The rename leaves no folder behind under the old name.
    EXPECT_FALSE(QDir(ProgramFolders::projectFolder(QStringLiteral("Alpha"))).exists());
}

TEST_F(ProjectOperationsTest, RenameNeverTouchesAProjectOfTheSameName)
{
    createProject(QStringLiteral("Alpha"), QStringLiteral("alpha-user"));
    createProject(QStringLiteral("Beta"), QStringLiteral("beta-user"));
    struct Case
    {
        QString to;
        ProjectOperations::Outcome outcome;
    };
    // A target naming the source in any case counts as SameProject; the other project's name in
    // any case counts as NameTaken.
    const Case cases[] = {
        {QStringLiteral("Alpha"), ProjectOperations::Outcome::SameProject},
        {QStringLiteral("ALPHA"), ProjectOperations::Outcome::SameProject},
        {QStringLiteral("Beta"), ProjectOperations::Outcome::NameTaken},
        {QStringLiteral("bETA"), ProjectOperations::Outcome::NameTaken},
    };
    // Each case tries both rename and copy, then checks that neither project's settings nor
    // Alpha's list changed.
    for (const Case &c : cases) {
        EXPECT_EQ(m_operations.rename(QStringLiteral("Alpha"), c.to), c.outcome) << c.to.toStdString();
        EXPECT_EQ(m_operations.copy(QStringLiteral("Alpha"), c.to), c.outcome) << c.to.toStdString();
        EXPECT_EQ(userOf(QStringLiteral("Alpha")), QStringLiteral("alpha-user"));
        EXPECT_EQ(userOf(QStringLiteral("Beta")), QStringLiteral("beta-user"));
        EXPECT_EQ(listSizeOf(QStringLiteral("Alpha")), 1u);
    }
    // No case created an extra project.
    EXPECT_EQ(m_projects.names(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
}

TEST_F(ProjectOperationsTest, AnUnreadableContainerStopsTheRenameBeforeAnythingIsDeleted)
{
    createProject(QStringLiteral("Alpha"), QStringLiteral("alpha-user"));
    // Overwrites the list container with bytes that the list reader cannot open, so the rename
    // fails while reading.
    QFile list(ProjectStore::listFile(QStringLiteral("Alpha")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("kein zip");
    list.close();

    EXPECT_EQ(m_operations.rename(QStringLiteral("Alpha"), QStringLiteral("Gamma")), ProjectOperations::Outcome::Failed);
    // The error names the list of the project that could not be read.
    EXPECT_EQ(m_operations.error(), QStringLiteral("Die Dateiliste zum Projekt Alpha konnte nicht gelesen werden"));
    EXPECT_EQ(m_projects.names(), QStringList{QStringLiteral("Alpha")});
    EXPECT_EQ(userOf(QStringLiteral("Alpha")), QStringLiteral("alpha-user"));
    // The source folder, its settings and its list are all still there after the failure.
    EXPECT_TRUE(QFile::exists(ProjectStore::listFile(QStringLiteral("Alpha"))));
}

TEST_F(ProjectOperationsTest, RemoveDeletesIndexValueAndFolder)
{
    createProject(QStringLiteral("Alpha"), QStringLiteral("alpha-user"));
    // The result of remove is not checked here; only the index and the folder are.
    m_operations.remove(QStringLiteral("Alpha"));
    EXPECT_TRUE(m_projects.names().isEmpty());
    EXPECT_FALSE(QDir(ProgramFolders::projectFolder(QStringLiteral("Alpha"))).exists());
}

} // namespace
