/*
 * Drives the exclusion editor through the main window's editExclusions action and checks what
 * happens after it is confirmed or cancelled: the questions the presenter records, the entries
 * left in the file list, and the exclude, ExcludeName and NoRootFile values stored in the project
 * settings. SetUp makes five empty files under a temporary site, creates project kProject over it,
 * builds the main window and attaches an ExclusionEditorController to its messages, actions and
 * file lists before startUp, then runs one search so all five files are listed. Each test queues
 * its presenter answers first, because the questions come while the modal editor and the work
 * after it run; edit opens the editor and acts on it from a zero timer inside its loop.
 */
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"
#include "gui/filelist/exclusioneditorcontroller.h"
#include "gui/filelist/exclusioneditordialog.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainwindow.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace loftwing;

namespace {

// The one project name used both to create the project and to read its settings back.
const QString kProject = QStringLiteral("Seite");
// The question texts use a bare \r as line break; the tests compare whole texts, so it must match
// exactly.
const QString kCheckQuestion =
    QStringLiteral("Die Ausschlussliste wurde verändert.\rSoll die Dateiliste jetzt geprüft werden ?");
const QString kSearchQuestion =
    QStringLiteral("Die Ausschlussliste wurde verändert.\rSollen neue Ordner und Dateien jetzt gesucht werden ?");

// The main window with a project over a small site, its list searched once, and the exclusion
// editor's controller attached as the main window attaches it.
class ExclusionEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // intern holds two of the five files, so excluding intern together with *.bak marks three
        // entries: intern/a.html, intern/tief/b.html and alt.bak.
        for (const char *name : {"index.html", "alt.bak", "intern/a.html", "intern/tief/b.html", "bilder/logo.gif"}) {
            // QFile does not create folders, so mkpath first makes parents such as intern/tief.
            QDir().mkpath(QFileInfo(m_site.filePath(QString::fromUtf8(name))).absolutePath());
            QFile file(m_site.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ProjectSettings settings = projectfields::newProjectSettings();
        settings.setString(QStringLiteral("root"), m_site.path());
        settings.setBool(QStringLiteral("cbPruefen"), false);
        ASSERT_TRUE(ProjectStore(m_store).create(kProject, settings));
        m_store.writeString(settingskeys::Default, QStringLiteral("LastAccount"), kProject);

        m_window = std::make_unique<MainWindow>(m_workspace, &m_presenter);
        // The controller is made before startUp and the first search, so it is attached just as in
        // the running program.
        m_controller = std::make_unique<ExclusionEditorController>(m_workspace, m_window->messages(), m_window->actions(),
                                                                   m_window->fileLists(), m_window.get());
        m_window->startUp();
        m_window->actions().action(QStringLiteral("searchNewFiles"))->trigger();
        // All five files must be listed before a test starts, or the counts below mean nothing.
        ASSERT_EQ(listedNames().size(), 5);
        // Clears what SetUp recorded so each test sees only the editor's questions.
        m_presenter.clear();
    }

    void TearDown() override
    {
        // The controller is destroyed before the window it was handed.
        m_controller.reset();
        m_window.reset();
    }

    // Opens the editor and lets work act on it while it is shown.
    void edit(const std::function<void(ExclusionEditorDialog &)> &work)
    {
        bool shown = false;
        // While the editor's modal loop runs, activeModalWidget is the editor; a failing ASSERT_NE
        // only leaves the lambda, so shown stays false and the ASSERT after the trigger reports
        // it.
        QTimer::singleShot(0, [&] {
            auto *editor = qobject_cast<ExclusionEditorDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            shown = true;
            work(*editor);
        });
        // The trigger returns only after the editor has closed and the controller's follow-up work
        // is done.
        m_window->actions().action(QStringLiteral("editExclusions"))->trigger();
        ASSERT_TRUE(shown);
    }

    static void tick(ExclusionEditorDialog &editor, const QString &folder)
    {
        QAbstractItemModel *model = editor.findChild<QTreeView *>(QStringLiteral("Tree1"))->model();
        // Searches only the children of the top node, matching display text case-insensitively
        // through MatchFixedString, and takes at most one hit.
        const QModelIndexList found =
            model->match(model->index(0, 0, model->index(0, 0)), Qt::DisplayRole, folder, 1, Qt::MatchFixedString);
        ASSERT_EQ(found.size(), 1);
        model->setData(found.first(), Qt::Checked, Qt::CheckStateRole);
    }

    static void confirm(ExclusionEditorDialog &editor) { editor.findChild<QAction *>(QStringLiteral("aUebernehmen"))->trigger(); }

    // Sorted so the comparisons do not depend on the list's own order.
    QStringList listedNames() const
    {
        QStringList names;
        for (const FileEntry &entry : m_workspace.fileList().entries())
            names << entry.entryName;
        names.sort();
        return names;
    }

    ProjectSettings storedSettings()
    {
        return ProjectSettings::fromBytes(ProjectStore(m_store).readSettingsContainer(kProject).data);
    }

    test::TemporaryHome m_home;
    QTemporaryDir m_site;
    // Built after m_site, as declared; the cleaned path plus "/" is the form stored folders take,
    // e.g. m_root + "intern/".
    QString m_root = QDir::cleanPath(m_site.path()) + QStringLiteral("/");
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<ExclusionEditorController> m_controller;
};

TEST_F(ExclusionEditorTest, AnExclusionAddedInTheEditorRemovesItsEntriesAndTheSearchDoesNotFindThemAgain)
{
    // The three answers are used in the order the questions come: check the list, remove the three
    // marked entries, search.
    m_presenter.answerNext(MessageResult::Yes); // check the list now
    m_presenter.answerNext(MessageResult::Yes); // remove the marked entries
    m_presenter.answerNext(MessageResult::Yes); // search now
    edit([](ExclusionEditorDialog &editor) {
        tick(editor, QStringLiteral("intern"));
        QTest::keyClicks(editor.findChild<QLineEdit *>(QStringLiteral("nameInput")), QStringLiteral("*.bak"));
        confirm(editor);
    });

    EXPECT_EQ(m_presenter.texts(),
              (QStringList{kCheckQuestion, QStringLiteral("Sollen die 3 markierten Dateien aus der Dateiliste entfernt werden."),
                           kSearchQuestion}));
    // intern's two files and alt.bak are gone; names are relative with backslashes.
    EXPECT_EQ(listedNames(), (QStringList{"..\\bilder\\logo.gif", "..\\index.html"}));
    const ProjectSettings stored = storedSettings();
    EXPECT_EQ(stored.value(QStringLiteral("exclude")), m_root + QStringLiteral("intern/"));
    EXPECT_EQ(stored.value(QStringLiteral("ExcludeName")), QStringLiteral("*.bak"));
    EXPECT_EQ(stored.value(QStringLiteral("NoRootFile")), QStringLiteral("false"));

    // A second search must honour the stored rules and not list the excluded files again.
    m_window->actions().action(QStringLiteral("searchNewFiles"))->trigger();
    EXPECT_EQ(listedNames(), (QStringList{"..\\bilder\\logo.gif", "..\\index.html"}));
}

TEST_F(ExclusionEditorTest, AfterTwoNoTheRulesAreStoredButTheListIsNeitherCheckedNorSearched)
{
    // Two No answers: the rules are still stored but the list keeps all five entries.
    m_presenter.answerNext(MessageResult::No);
    m_presenter.answerNext(MessageResult::No);
    edit([](ExclusionEditorDialog &editor) {
        tick(editor, QStringLiteral("bilder"));
        confirm(editor);
    });
    EXPECT_EQ(m_presenter.texts(), (QStringList{kCheckQuestion, kSearchQuestion}));
    EXPECT_EQ(listedNames().size(), 5);
    EXPECT_EQ(storedSettings().value(QStringLiteral("exclude")), m_root + QStringLiteral("bilder/"));
}

TEST_F(ExclusionEditorTest, ATickedRootFolderIsStoredAloneAndTheSearchIsNotOffered)
{
    m_presenter.answerNext(MessageResult::No); // no check
    edit([](ExclusionEditorDialog &editor) {
        tick(editor, QStringLiteral("intern"));
        QAbstractItemModel *model = editor.findChild<QTreeView *>(QStringLiteral("Tree1"))->model();
        // Ticking the top node after intern leaves only the root in exclude, and only the check
        // question is asked.
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        confirm(editor);
    });
    EXPECT_EQ(m_presenter.texts(), QStringList{kCheckQuestion});
    EXPECT_EQ(storedSettings().value(QStringLiteral("exclude")), m_root);
}

TEST_F(ExclusionEditorTest, CancelStoresNothingAndRunsNothing)
{
    const QByteArray before = ProjectStore(m_store).readSettingsContainer(kProject).data;
    edit([](ExclusionEditorDialog &editor) {
        tick(editor, QStringLiteral("intern"));
        // Closing counts as cancel: no question, settings bytes unchanged and the project's
        // excludedFolders still empty.
        editor.close();
    });
    EXPECT_TRUE(m_presenter.texts().isEmpty());
    EXPECT_EQ(ProjectStore(m_store).readSettingsContainer(kProject).data, before);
    EXPECT_TRUE(m_workspace.project().config.excludedFolders.isEmpty());
}

} // namespace
