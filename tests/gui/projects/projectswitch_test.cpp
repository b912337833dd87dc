#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/filelist/liststream.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"
#include "gui/filelist/filelistview.h"
#include "gui/mainwindow/headerpanel.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainwindow.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

class ProjectSwitchTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    QTemporaryDir m_site;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;

    void createProject(const QString &name, const QStringList &entryNames)
    {
        ProjectSettings settings = projectfields::newProjectSettings();
        settings.setString(QStringLiteral("root"), m_site.path());
        // No search and check after loading: that belongs to the list update.
        settings.setBool(QStringLiteral("cbPruefen"), false);
        ProjectStore store(m_store);
        ASSERT_TRUE(store.create(name, settings));
        std::vector<FileEntry> entries;
        for (const QString &entryName : entryNames)
            entries.push_back(FileEntry{entryName, {}, {}, QStringLiteral("10"), {}, {}, {}, EntryState::UpToDate});
        ASSERT_TRUE(store.writeList(name, liststream::write(entries, {})));
    }
};

TEST_F(ProjectSwitchTest, PickingAProjectShowsItsListAndSavesTheOldOne)
{
    createProject(QStringLiteral("Alpha"), {QStringLiteral("..\\a.html"), QStringLiteral("..\\b.html")});
    createProject(QStringLiteral("Beta"), {QStringLiteral("..\\x.php")});
    m_store.writeString(settingskeys::Default, QStringLiteral("LastAccount"), QStringLiteral("Beta"));

    MainWindow window(m_workspace, &m_presenter);
    window.startUp();
    QComboBox *projects = window.projectList();
    EXPECT_EQ(projects->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(window.fileListView()->model()->rowCount(), 1);
    EXPECT_EQ(window.fileListHeader()->caption(), QStringLiteral("Dateiliste wurde nicht aktualisiert"));
    EXPECT_TRUE(window.fileListHeader()->captionWarning());
    EXPECT_EQ(window.fileListHeader()->rightCaption(), QStringLiteral("1 Dateien mit 10  b  ->"));
    EXPECT_FALSE(window.actions().action(QStringLiteral("saveList"))->isEnabled());

    FileEntry changed = m_workspace.fileList().at(0);
    changed.state = EntryState::AlwaysSend;
    m_workspace.fileList().update(0, changed);
    EXPECT_TRUE(window.actions().action(QStringLiteral("saveList"))->isEnabled());
    window.fileListView()->selectAll();
    EXPECT_TRUE(window.actions().action(QStringLiteral("saveList"))->isEnabled()) << "selection is no change";

    projects->setCurrentIndex(projects->findText(QStringLiteral("Alpha")));
    emit projects->activated(projects->currentIndex());
    EXPECT_EQ(m_workspace.currentProject(), QStringLiteral("Alpha"));
    EXPECT_EQ(window.fileListView()->model()->rowCount(), 2);
    EXPECT_FALSE(window.actions().action(QStringLiteral("saveList"))->isEnabled());

    projects->setCurrentIndex(projects->findText(QStringLiteral("Beta")));
    emit projects->activated(projects->currentIndex());
    ASSERT_EQ(m_workspace.fileList().size(), 1);
    EXPECT_EQ(m_workspace.fileList().at(0).state, EntryState::AlwaysSend) << "the change was saved on switching";
}

} // namespace
