#include "core/base/messages.h"
#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/base/textprompt.h"
#include "core/workspace/workspace.h"
#include "gui/client/clientpanel.h"
#include "gui/client/filepanemodel.h"
#include "gui/client/localfilescontroller.h"
#include "gui/client/searchresultsdialog.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/widgets/desktopfiles.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"
#include "support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Notes what the desktop was asked to do instead of starting programs; answers as told.
class RecordingDesktop : public DesktopFiles
{
public:
    // Returned by both methods. Setting it to false makes every desktop request report failure.
    bool starts = true;
    QStringList opened;
    QStringList shown;

    bool openWithDefaultProgram(const QString &path) override
    {
        opened.append(path);
        return starts;
    }
    bool showInFileManager(const QString &path) override
    {
        shown.append(path);
        return starts;
    }
};

// Accepts every question at once and hands back answer, whatever the title or default.
class AnsweringPrompt : public TextPrompt
{
public:
    QString answer;
    bool askText(const QString &, const QString &, bool, QString &text) override
    {
        text = answer;
        return true;
    }
};

// The client mode's local panes on a small site with pictures in two levels of subfolders and
// one in a hidden folder, without a server.
class LocalFilesTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    QWidget m_window;
    MainActions m_actions{m_workspace, &m_window};
    // The window is the panel's Qt parent and deletes it.
    ClientPanel *m_panel = new ClientPanel(&m_window);
    test::RecordingPresenter m_presenter;
    Messages m_messages{m_presenter};
    AnsweringPrompt m_prompt;
    RecordingDesktop m_desktop;
    // Members are built in declaration order, so the controller must come after every object it
    // takes; it is also destroyed before them.
    LocalFilesController m_controller{m_workspace, m_messages, m_prompt, m_actions, *m_panel, m_desktop};
    QTemporaryDir m_site;

    // The site holds one file at the top, pictures one and two folders deep, one picture in a
    // hidden folder, and gif.txt, which matches only by name and not by extension.
    void SetUp() override
    {
        m_workspace.setMode(WindowMode::Client);
        for (const char *name : {"index.htm", "bilder/logo.gif", "bilder/tief/Foto.GIF", ".git/alt.gif", "gif.txt"})
            ASSERT_TRUE(test::writeFile(m_site.filePath(QString::fromUtf8(name)), "x"));
        m_panel->selectLocalFolder(m_site.path());
        m_panel->fillLocalFiles();
        ASSERT_EQ(m_panel->localFolder(), m_site.path());
    }

    QString sitePath(const char *relative) const { return m_site.filePath(QString::fromUtf8(relative)); }
    SearchResultsDialog *resultWindow() const { return m_window.findChild<SearchResultsDialog *>(); }

    // Returns the first action whose caption matches exactly, or nullptr if none does.
    static QAction *entry(const QMenu &menu, const QString &text)
    {
        for (QAction *action : menu.actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
};

TEST_F(LocalFilesTest, F3FindsFilesInSubfoldersAndAFoundFileIsShownInThePanesOrOpened)
{
    QAction *search = m_actions.action(QStringLiteral("searchLocal"));
    EXPECT_EQ(search->text(), QStringLiteral("Suchen"));
    EXPECT_EQ(search->shortcut(), QKeySequence(Qt::Key_F3));
    // The search pattern comes from the prompt instead of a typed answer.
    m_prompt.answer = QStringLiteral("*.gif");
    search->trigger();

    SearchResultsDialog *found = resultWindow();
    ASSERT_NE(found, nullptr);
    QStringList paths;
    // Column 0 of the result window holds each found file's full path.
    for (int row = 0; row < found->model()->rowCount(); ++row)
        paths.append(found->model()->item(row, 0)->text());
    EXPECT_EQ(paths, (QStringList{sitePath("bilder/logo.gif"), sitePath("bilder/tief/Foto.GIF")}))
        << "letter case does not count; hidden folders are not searched; gif.txt does not match";
    EXPECT_TRUE(found->totalLabel()->text().startsWith(QStringLiteral("2 Dateien mit "))) << found->totalLabel()->text().toStdString();

    // A double click shows the file in the local panes.
    const QModelIndex foto = found->model()->index(1, 0);
    found->list()->setCurrentIndex(foto);
    // Emits activated directly, as a double click on the row would.
    emit found->list()->activated(foto);
    EXPECT_EQ(m_panel->localFolder(), sitePath("bilder/tief"));
    const QModelIndexList selected = m_panel->localFiles()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(m_panel->localFileModel().row(selected.first().row()).name, QStringLiteral("Foto.GIF"));

    QPushButton *open = nullptr;
    for (QPushButton *button : found->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Öffnen mit …"))
            open = button;
    }
    ASSERT_NE(open, nullptr);
    // The open button hands the current result row to the desktop.
    open->click();
    EXPECT_EQ(m_desktop.opened, QStringList{sitePath("bilder/tief/Foto.GIF")});
    found->close();
}

TEST_F(LocalFilesTest, AStoppedSearchOpensNoResultWindow)
{
    // The wait hook sets the abort flag while the search runs, so it stops before showing any
    // results.
    m_workspace.setWaitHook([this] { m_workspace.abortFlag().set(); });
    m_prompt.answer = QStringLiteral("*");
    m_actions.action(QStringLiteral("searchLocal"))->trigger();
    EXPECT_EQ(resultWindow(), nullptr);
    EXPECT_FALSE(m_workspace.abortFlag().isSet()) << "the next operation starts unstopped";
}

TEST_F(LocalFilesTest, TheLocalMenusHandTheFolderOrTheSelectedFileToTheDesktop)
{
    // Selects row 0 so that the file pane's menu has a file to act on.
    m_panel->localFiles()->selectionModel()->select(m_panel->localFileModel().index(0, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QString selectedFile = QDir(m_site.path()).filePath(m_panel->localFileModel().row(0).name);
    struct Case
    {
        QTreeView *pane;
        QString target;
        bool hasSearch;
    };
    // The tree pane acts on the shown folder and offers a search. The file pane acts on the
    // selected file and does not.
    const Case cases[] = {
        {m_panel->localTree(), m_site.path(), true},
        {m_panel->localFiles(), selectedFile, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pane->objectName().toStdString());
        for (const bool starts : {true, false}) {
            // A fresh recorder for each run, so paths from the previous run do not remain.
            m_desktop = RecordingDesktop();
            m_desktop.starts = starts;
            m_presenter.clear();
            QMenu menu;
            m_controller.addMenuEntries(c.pane, &menu);
            EXPECT_EQ(entry(menu, QStringLiteral("Suchen")) != nullptr, c.hasSearch);
            QAction *open = entry(menu, QStringLiteral("Öffnen mit …"));
            ASSERT_NE(open, nullptr);
            open->trigger();
            // The same menu is filled again. entry takes the first action with the caption it
            // finds.
            m_controller.addMenuEntries(c.pane, &menu);
            QAction *show = entry(menu, QStringLiteral("Im Dateimanager zeigen"));
            ASSERT_NE(show, nullptr);
            show->trigger();
            EXPECT_EQ(m_desktop.opened, QStringList{c.target});
            EXPECT_EQ(m_desktop.shown, QStringList{c.target});
            if (starts) {
                EXPECT_TRUE(m_presenter.texts().isEmpty());
            } else {
                // With starts false, one message each for open and for show, in that order.
                ASSERT_EQ(m_presenter.texts().size(), 2) << "each failure is told";
                EXPECT_TRUE(m_presenter.texts().at(0).startsWith(QStringLiteral("Es ließ sich kein Programm starten")));
                EXPECT_TRUE(m_presenter.texts().at(1).startsWith(QStringLiteral("Es ließ sich kein Dateimanager starten")));
                EXPECT_TRUE(m_presenter.texts().at(1).contains(c.target));
            }
        }
    }
}

} // namespace
