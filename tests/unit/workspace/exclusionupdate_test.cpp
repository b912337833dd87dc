/*
 * Tests ExclusionUpdate, which stores a project's excluded folders and names and then, in
 * followUp, offers to check the file list and to search for new files. The fixture builds a
 * two-file site and a project whose settings hold only the older key ExcludeN, and it loads both
 * files into the workspace list. The ExclusionCheck and NewFileSearch members share the
 * workspace's list context and are handed to followUp. Tests queue answers on the
 * RecordingPresenter, compare the texts it showed in order, then read the stored settings or the
 * names left in the list.
 */
#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/filelist/changecheck.h"
#include "core/filelist/exclusioncheck.h"
#include "core/filelist/newfilesearch.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectstore.h"
#include "core/workspace/exclusionupdate.h"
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

const QString kProject = QStringLiteral("Seite");
// A carriage return separates the two lines of each question.
const QString kCheckQuestion =
    QStringLiteral("Die Ausschlussliste wurde verändert.\rSoll die Dateiliste jetzt geprüft werden ?");
const QString kSearchQuestion =
    QStringLiteral("Die Ausschlussliste wurde verändert.\rSollen neue Ordner und Dateien jetzt gesucht werden ?");

// A stored project whose root is a small site with index.html and intern/geheim.html, loaded
// into a workspace, with both files in its list.
class ExclusionUpdateTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    QTemporaryDir m_site;
    // m_site is declared first, so its path is ready here; the cleaned path with a trailing slash
    // is the prefix on which folder rules and expected values are built.
    QString m_root = QDir::cleanPath(m_site.path()) + QStringLiteral("/");
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;
    Messages m_messages{m_presenter};
    ChangeCheck m_check{m_workspace.listUpdateContext(), m_messages};
    // m_search takes m_check, so m_check must stay declared above it.
    NewFileSearch m_search{m_workspace.listUpdateContext(), m_workspace, m_messages, m_check};
    ExclusionCheck m_exclusionCheck{m_workspace.fileList(), m_workspace.listPresentation(), m_workspace.project(),
                                    m_workspace.runControl(), m_messages};
    ExclusionUpdate m_update{m_workspace, m_messages};

    void load(bool checkWithoutAsking)
    {
        for (const char *name : {"index.html", "intern/geheim.html"}) {
            QDir().mkpath(QFileInfo(m_root + QString::fromUtf8(name)).absolutePath());
            QFile file(m_root + QString::fromUtf8(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ProjectSettings settings = projectfields::newProjectSettings();
        settings.setString(QStringLiteral("root"), m_root);
        // When cbPruefen is true, followUp runs the check and the search without asking.
        settings.setBool(QStringLiteral("cbPruefen"), checkWithoutAsking);
        // Only the older key is set, and current() still reports its name.
        settings.setString(QStringLiteral("ExcludeN"), QStringLiteral("alt.txt"));
        ASSERT_TRUE(ProjectStore(m_store).create(kProject, settings));
        ASSERT_TRUE(ProjectLoader(m_workspace, m_messages).loadProjectSettings(kProject));
        // Searching fills the list with both site files before any rule changes.
        m_search.searchNewFiles(true);
        ASSERT_EQ(m_workspace.fileList().size(), 2);
        // Clearing the presenter leaves only the texts that followUp shows.
        m_presenter.clear();
    }

    ProjectSettings storedSettings()
    {
        return ProjectSettings::fromBytes(ProjectStore(m_store).readSettingsContainer(kProject).data);
    }

    QStringList listedNames() const
    {
        QStringList names;
        for (const FileEntry &entry : m_workspace.fileList().entries())
            names << entry.entryName;
        // Sorting the names keeps the comparisons independent of list order.
        names.sort();
        return names;
    }
};

TEST_F(ExclusionUpdateTest, StoresTheRulesSortedWithoutDuplicatesInTheProjectFile)
{
    load(false);
    EXPECT_EQ(m_update.current().names, QStringList{QStringLiteral("alt.txt")});
    // Duplicates differing only in case are dropped, and the first spelling is kept: "Bilder/"
    // survives over "bilder/" and "Thumbs.db" over "thumbs.db". The rest are sorted, and "a b" is
    // quoted for its space, which gives *.bak,"a b",Thumbs.db. The third value is stored as
    // NoRootFile.
    ASSERT_TRUE(m_update.store({{m_root + "intern/", m_root + "Bilder/", m_root + "bilder/"},
                                {"*.bak", "Thumbs.db", "a b", "thumbs.db"},
                                true}));

    const ProjectSettings stored = storedSettings();
    EXPECT_EQ(stored.value(QStringLiteral("exclude")),
              QStringLiteral("%1Bilder/,%1intern/").arg(m_root));
    EXPECT_EQ(stored.value(QStringLiteral("ExcludeName")), QStringLiteral("*.bak,\"a b\",Thumbs.db"));
    EXPECT_EQ(stored.value(QStringLiteral("NoRootFile")), QStringLiteral("true"));
    EXPECT_FALSE(stored.contains(QStringLiteral("ExcludeN"))) << "the old key is not written back";
    EXPECT_EQ(m_workspace.project().config.excludedFolders, (QStringList{m_root + "Bilder/", m_root + "intern/"}));
    EXPECT_TRUE(m_workspace.project().config.noRootFiles);
}

TEST_F(ExclusionUpdateTest, AsksBeforeCheckAndSearchAndRunsNeitherAfterTwoNo)
{
    load(false);
    ASSERT_TRUE(m_update.store({{m_root + "intern/"}, {}, false}));
    // Both No answers are consumed by the two questions, so the list keeps both entries.
    m_presenter.answerNext(MessageResult::No);
    m_presenter.answerNext(MessageResult::No);
    m_update.followUp(m_exclusionCheck, m_search);
    EXPECT_EQ(m_presenter.texts(), (QStringList{kCheckQuestion, kSearchQuestion}));
    EXPECT_EQ(listedNames().size(), 2);
}

TEST_F(ExclusionUpdateTest, RemovesTheExcludedEntriesAfterYesAndTheSearchDoesNotFindThemAgain)
{
    load(false);
    ASSERT_TRUE(m_update.store({{m_root + "intern/"}, {}, false}));
    m_presenter.answerNext(MessageResult::Yes); // check now
    m_presenter.answerNext(MessageResult::Yes); // remove the one marked entry
    m_presenter.answerNext(MessageResult::Yes); // search now
    m_update.followUp(m_exclusionCheck, m_search);
    EXPECT_EQ(m_presenter.texts(),
              (QStringList{kCheckQuestion, QStringLiteral("Sollen die 1 markierten Dateien aus der Dateiliste entfernt werden."),
                           kSearchQuestion}));
    // Entry names carry a "..\" prefix, and only the file outside the excluded folder remains.
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("..\\index.html")});
}

TEST_F(ExclusionUpdateTest, RunsCheckAndSearchWithoutAskingWhenTheProjectSaysSo)
{
    load(true);
    QFile neu(m_root + QStringLiteral("neu.html"));
    ASSERT_TRUE(neu.open(QIODevice::WriteOnly));
    neu.close();
    // The name rule "geheim" matches no folder; only intern/geheim.html is marked, so the removal
    // prompt is the one question shown.
    ASSERT_TRUE(m_update.store({{}, {QStringLiteral("geheim")}, false}));
    m_presenter.answerNext(MessageResult::Yes); // remove the marked entry
    m_update.followUp(m_exclusionCheck, m_search);
    EXPECT_EQ(m_presenter.texts(),
              QStringList{QStringLiteral("Sollen die 1 markierten Dateien aus der Dateiliste entfernt werden.")});
    EXPECT_EQ(listedNames(), (QStringList{"..\\index.html", "..\\neu.html"}));
}

TEST_F(ExclusionUpdateTest, AnExcludedRootFolderIsNotSearchedAndAnEmptyListNotChecked)
{
    load(false);
    // With the list emptied and the root itself excluded, followUp shows nothing and no file is
    // added.
    m_workspace.fileList().reset({});
    ASSERT_TRUE(m_update.store({{m_root}, {}, false}));
    m_update.followUp(m_exclusionCheck, m_search);
    EXPECT_TRUE(m_presenter.texts().isEmpty());
    EXPECT_TRUE(m_workspace.fileList().isEmpty());
}

} // namespace
