#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"
#include "gui/filelist/filelistcontroller.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/projects/firstprojectwizard.h"
#include "gui/projects/projectmanagercontroller.h"
#include "gui/projects/projectmanagerdialog.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

class ProjectManagerControllerTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    QTemporaryDir m_site;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;

    void SetUp() override
    {
        for (const char *name : {"index.html", "style.css"}) {
            QFile file(m_site.filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }

    // The user fills in the wizard and confirms it.
    std::function<int(FirstProjectWizard &)> fillWizard()
    {
        return [this](FirstProjectWizard &wizard) {
            wizard.rootFolderEdit()->setText(m_site.path());
            wizard.host()->setText(QStringLiteral("ftp.example.org"));
            wizard.userEdit()->setText(QStringLiteral("web"));
            wizard.passwordEdit()->setText(QStringLiteral("geheim"));
            wizard.takeOver();
            return wizard.result();
        };
    }
};

TEST_F(ProjectManagerControllerTest, WithoutProjectsTheManagerOpensAndTheFirstProjectGetsItsList)
{
    MainWindow window(m_workspace, &m_presenter);
    window.startUp();
    ProjectManagerController controller(m_workspace, window.messages(), m_presenter, window.actions(),
                                        window.projects(), *window.projectList(), window.fileLists().search(),
                                        nullptr, &window);
    int shown = 0;
    controller.dialogRunner = [&](ProjectManagerDialog &dialog) {
        ++shown;
        dialog.wizardRunner = fillWizard();
        dialog.show();
        QApplication::processEvents();
        m_presenter.answerNext(MessageResult::Yes); // save the new project
        m_presenter.answerNext(MessageResult::No);  // do not mark the new list as sent
        dialog.closeManager();
    };
    controller.openIfNoProject();

    EXPECT_EQ(shown, 1);
    EXPECT_EQ(window.projectList()->currentText(), QStringLiteral("Projekt1"));
    EXPECT_EQ(m_workspace.currentProject(), QStringLiteral("Projekt1"));
    EXPECT_EQ(m_workspace.fileList().size(), 2);
    EXPECT_FALSE(m_workspace.fileList().hasUnsavedChanges());
    EXPECT_TRUE(QFile::exists(ProjectStore::listFile(QStringLiteral("Projekt1"))));

    controller.openIfNoProject();
    EXPECT_EQ(shown, 1) << "opens by itself only while no project exists";
}

TEST_F(ProjectManagerControllerTest, ADeletedCurrentProjectGivesWayToTheFirstProject)
{
    ProjectSettings settings;
    settings.setString(QStringLiteral("root"), m_site.path());
    settings.setBool(QStringLiteral("cbPruefen"), false);
    ASSERT_TRUE(ProjectStore(m_store).create(QStringLiteral("Alpha"), settings));
    ASSERT_TRUE(ProjectStore(m_store).create(QStringLiteral("Beta"), settings));
    MainWindow window(m_workspace, &m_presenter);
    window.startUp();
    window.projectList()->setCurrentText(QStringLiteral("Beta"));
    emit window.projectList()->activated(window.projectList()->currentIndex());
    ASSERT_EQ(m_workspace.currentProject(), QStringLiteral("Beta"));

    ProjectManagerController controller(m_workspace, window.messages(), m_presenter, window.actions(),
                                        window.projects(), *window.projectList(), window.fileLists().search(),
                                        nullptr, &window);
    controller.dialogRunner = [&](ProjectManagerDialog &dialog) {
        EXPECT_EQ(dialog.projectListWidget()->currentItem()->text(), QStringLiteral("Beta"));
        m_presenter.answerNext(MessageResult::Yes);
        dialog.deleteProject();
        dialog.closeManager();
    };
    window.actions().execute(QStringLiteral("manageProjects"));

    EXPECT_EQ(window.projectList()->count(), 1);
    EXPECT_EQ(m_workspace.currentProject(), QStringLiteral("Alpha")) << "the first project takes the deleted one's place";
}

} // namespace
