/*
 * Checks the file-list menus and view of a shown main window over three entries set straight into
 * the workspace's list, with files behind them only in the trash test. It looks at the captions of
 * the context, header and jobs menus, at how aboutToShow enables commands from the current
 * selection, at header clicks that sort the list and draw the sort arrow, at path tooltips that
 * depend on two checkable actions, and at the two delete commands. Mouse input goes through click,
 * which sends press and release events straight to a widget, and the selection is read from the
 * workspace's list presentation, not from the view.
 */
#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/filelist/changecheck.h"
#include "core/workspace/workspace.h"
#include "gui/filelist/filelistmenus.h"
#include "gui/filelist/filelistmodel.h"
#include "gui/filelist/filelistview.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainwindow.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// An UpToDate entry with its size as text, using '.' as thousands separator as in "1.000", and the
// same time in both time fields.
FileEntry entry(const char *name, const char *size)
{
    const QString time = QStringLiteral("01.02.2020-10:00:00");
    return FileEntry{QString::fromUtf8(name), {}, {}, QString::fromUtf8(size), time, time, {}, EntryState::UpToDate};
}

// Every caption of a menu and its submenus.
QStringList captions(const QMenu *menu)
{
    // Depth first, skipping separators, with a submenu's caption listed before its own captions.
    QStringList result;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        result << action->text();
        if (action->menu())
            result << captions(action->menu());
    }
    return result;
}

void click(QWidget *widget, const QPoint &position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // sendEvent delivers synchronously and bypasses the window system, so no event loop is needed
    // for the click to take effect.
    const QPointF global = widget->mapToGlobal(QPointF(position));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(position), global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(position), global, Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QApplication::sendEvent(widget, &release);
}

class FileListMenusTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;
    Messages m_messages{m_presenter};
    ChangeCheck m_check{m_workspace.listUpdateContext(), m_messages};
    std::unique_ptr<MainWindow> m_window;
    FileListView *m_view = nullptr;
    FileListMenus *m_menus = nullptr;

    void SetUp() override
    {
        m_window = std::make_unique<MainWindow>(m_workspace, &m_presenter);
        m_view = m_window->fileListView();
        m_menus = &m_window->fileListMenus();
        // The trailing slash lets the tooltip join root and entry name, e.g. "..\\b.htm" becomes
        // "/srv/seite/b.htm".
        m_workspace.project().rootFolder = QStringLiteral("/srv/seite/");
        // Rows start in this order: b.htm, a.htm, bilder\c.gif.
        m_workspace.fileList().reset(
            {entry("..\\b.htm", "1.000"), entry("..\\a.htm", "999"), entry("..\\bilder\\c.gif", "20")});
        m_window->show();
        // Handles pending show and layout events so visualRect gives real row positions.
        QApplication::processEvents();
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QRect rect = m_view->visualRect(m_view->model()->index(row, FileListModel::Name));
        click(m_view->viewport(), rect.center(), modifiers);
    }

    qsizetype selectedCount() { return qsizetype(m_workspace.listPresentation().selection().selectedRows().size()); }
    QAction *action(const char *name) const { return m_window->actions().action(QLatin1String(name)); }
};

TEST_F(FileListMenusTest, MenusCarryTheListCommands)
{
    EXPECT_EQ(m_window->findChild<QMenu *>(QStringLiteral("popDateiListe")), m_menus->contextMenu());
    EXPECT_EQ(m_window->findChild<QMenu *>(QStringLiteral("popDateilisteHeader")), m_menus->headerMenu());
    EXPECT_EQ(m_window->findChild<QMenu *>(QStringLiteral("popupJobs")), m_menus->jobsMenu());

    const QStringList context = captions(m_menus->contextMenu());
    for (const char *caption :
         {"Status ändern", "Unabhängig vom Prüfergebnis immer senden", "ignorieren", "behandeln wie gesendet",
          "behandeln wie nicht gesendet", "Status aller Dateien auf gesendet setzen",
          "Status aller Dateien auf nicht gesendet setzen", "Aus der Dateiliste entfernen", "alle markierten Einträge",
          "alle lokal gelöschte Dateien", "Einträge mit diesem Ordnernamen", "Alle auswählen    Strg-A",
          "Markiere alle Dateien die in den letzten n-Tagen geändert wurden",
          "Markiere alle Dateien mit den Erweiterungen (htm,php..)...",
          "Schreibweise der Datei und Ordnernamen prüfen (UNIX)", "Sortiere \"Senden | löschen\" zuerst",
          "Dateiliste speichern"})
        EXPECT_TRUE(context.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_EQ(captions(m_menus->headerMenu()),
              (QStringList{QStringLiteral("Sortiere \"Senden | löschen\" zuerst"),
                           QStringLiteral("Sortiere nach Dateiname"), QStringLiteral("Sortiere nach Erweiterung"),
                           QStringLiteral("Dateiliste sortieren")}));
    const QStringList jobs = captions(m_menus->jobsMenu());
    EXPECT_TRUE(jobs.contains(QStringLiteral("Markiere alle Dateien die in den letzten n-Tagen geändert wurden")));
    EXPECT_TRUE(jobs.contains(QStringLiteral("Sortiere nach Erweiterung")));
    EXPECT_TRUE(m_window->findChild<QToolButton *>(QStringLiteral("tbAktionen"))->isEnabled());
}

TEST_F(FileListMenusTest, EnablingFollowsTheSelectionAndEscapeClearsIt)
{
    QAction later(QStringLiteral("Windows Kontext-Menü"));
    // A command added later that needs exactly one selected entry, to show that the need is
    // checked on each aboutToShow.
    m_menus->addContextCommand(&later, FileListMenus::SelectionNeed::ExactlyOne);
    QMenu *context = m_menus->contextMenu();
    const auto statusMenu = [&] { return context->findChild<QMenu *>(QStringLiteral("iStatusAendern"))->menuAction(); };

    // Emitting aboutToShow runs the enabling without opening the menu.
    emit context->aboutToShow();
    EXPECT_FALSE(statusMenu()->isEnabled());
    EXPECT_FALSE(action("removeMarkedEntries")->isEnabled());
    EXPECT_FALSE(later.isEnabled());

    clickRow(0);
    EXPECT_EQ(selectedCount(), 1);
    emit context->aboutToShow();
    EXPECT_TRUE(statusMenu()->isEnabled());
    EXPECT_TRUE(action("removeMarkedEntries")->isEnabled());
    EXPECT_TRUE(later.isEnabled());

    // Control adds row 2 to the selection, giving two entries.
    clickRow(2, Qt::ControlModifier);
    EXPECT_EQ(selectedCount(), 2);
    emit context->aboutToShow();
    EXPECT_TRUE(statusMenu()->isEnabled());
    EXPECT_FALSE(later.isEnabled()) << "needs exactly one selected entry";

    m_view->setFocus();
    // Escape sent to the view clears the selection in the presentation.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(m_view, &escape);
    EXPECT_EQ(selectedCount(), 0);

    // A menu item with a caption of its own runs its action on the selection.
    clickRow(1);
    // The entry is found again by name afterwards rather than by row.
    const QString name = m_workspace.fileList().at(1).entryName;
    context->findChild<QAction *>(QStringLiteral("markAlwaysSendItem"))->trigger();
    const FileEntry &changed = m_workspace.fileList().at(m_workspace.fileList().find(name));
    EXPECT_EQ(changed.state, EntryState::AlwaysSend);
    // Running the command on the selection also clears it.
    EXPECT_EQ(selectedCount(), 0);
}

TEST_F(FileListMenusTest, HeaderClicksSortAndShowTheArrow)
{
    QHeaderView *header = m_view->header();
    const auto clickSection = [header](int section) {
        // Middle of the section horizontally, and the middle of the header vertically below.
        const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        click(header->viewport(), QPoint(x, header->height() / 2));
    };
    const auto names = [this] {
        QStringList result;
        for (const FileEntry &e : m_workspace.fileList().entries())
            result << e.entryName;
        return result;
    };

    // Marked saved first, so hasUnsavedChanges afterwards proves that sorting changed the list.
    m_workspace.fileList().markSaved();
    clickSection(FileListModel::Size);
    // Sizes compare as numbers, with "1.000" read as 1000, giving 20, 999, 1000; plain text order
    // would have put "1.000" first.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("..\\bilder\\c.gif"), QStringLiteral("..\\a.htm"),
                                    QStringLiteral("..\\b.htm")}))
        << "20, 999, 1.000";
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), int(FileListModel::Size));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_TRUE(m_workspace.fileList().hasUnsavedChanges());

    // A second click on the same section reverses the order, putting b.htm first.
    clickSection(FileListModel::Size);
    EXPECT_EQ(names().front(), QStringLiteral("..\\b.htm"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    action("sortByFileName")->trigger();
    EXPECT_FALSE(header->isSortIndicatorShown()) << "sorting by file name clears the arrows";
}

TEST_F(FileListMenusTest, TooltipsShowTheLocalPathOnlyWhileSwitchedOn)
{
    // hintsAtPointer stays on; only fileNamesAtPointer decides below whether a tooltip appears.
    action("hintsAtPointer")->setChecked(true);
    const QRect rect = m_view->visualRect(m_view->model()->index(0, FileListModel::Name));
    const auto askTooltip = [&] {
        // A ToolTip help event sent straight to the viewport at row 0, the b.htm entry.
        QHelpEvent help(QEvent::ToolTip, rect.center(), m_view->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(m_view->viewport(), &help);
    };

    action("fileNamesAtPointer")->setChecked(false);
    askTooltip();
    EXPECT_FALSE(QToolTip::isVisible());

    action("fileNamesAtPointer")->setChecked(true);
    askTooltip();
    EXPECT_TRUE(QToolTip::isVisible());
    // The path joins root and entry name with slashes, and the second line gives the entry's time.
    EXPECT_EQ(QToolTip::text(), QStringLiteral("/srv/seite/b.htm\nvom: 01.02.2020-10:00:00"));
    // Hidden so no tooltip is left showing afterwards.
    QToolTip::hideText();
}

} // namespace

namespace {

// "Dateien löschen": the local files of the selected entries go to the trash; "lokal" removes
// their entries, "lokal und vom Server" keeps them for the deletion on the server.
TEST_F(FileListMenusTest, DeletingLocalFilesOfEntriesUsesTheTrash)
{
    // Each case names the action, the entries it leaves and whether b.htm is then marked for
    // deletion on the server.
    struct Case
    {
        const char *action;
        QStringList entriesLeft;
        bool markedForServer;
    };
    const Case cases[] = {
        {"deleteListedLocally", {"..\\a.htm"}, false},
        {"deleteListedEverywhere", {"..\\b.htm", "..\\a.htm", "..\\bilder\\c.gif"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // Fresh site and data folders for each case, since the first case moves files away.
        QTemporaryDir site;
        QTemporaryDir data;
        // XDG_DATA_HOME points the freedesktop trash into data, so moved files land under
        // data/Trash/files.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        for (const char *name : {"b.htm", "a.htm", "bilder/c.gif"}) {
            QDir().mkpath(QFileInfo(site.filePath(QLatin1String(name))).path());
            QFile file(site.filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        m_workspace.project().rootFolder = site.path() + u'/';
        // The list is reset per case because the previous case changed it.
        m_workspace.fileList().reset(
            {entry("..\\b.htm", "1.000"), entry("..\\a.htm", "999"), entry("..\\bilder\\c.gif", "20")});
        QApplication::processEvents();
        clickRow(0);
        // Selects b.htm and bilder\c.gif, leaving a.htm untouched.
        clickRow(2, Qt::ControlModifier);
        // One Yes for the confirmation the command asks.
        m_presenter.answerNext(MessageResult::Yes);
        ASSERT_TRUE(m_window->actions().execute(QLatin1String(c.action)));
        // Unset again so later code uses the normal trash location.
        qunsetenv("XDG_DATA_HOME");

        EXPECT_FALSE(QFileInfo::exists(site.filePath("b.htm")));
        EXPECT_FALSE(QFileInfo::exists(site.filePath("bilder/c.gif")));
        EXPECT_TRUE(QFileInfo::exists(site.filePath("a.htm"))) << "not selected";
        // The trash keeps only the file name, so bilder/c.gif arrives as c.gif.
        EXPECT_TRUE(QFileInfo::exists(data.filePath("Trash/files/c.gif")));
        QStringList left;
        for (qsizetype row = 0; row < m_workspace.fileList().size(); ++row)
            left.append(m_workspace.fileList().at(row).entryName);
        left.sort();
        QStringList expected = c.entriesLeft;
        expected.sort();
        EXPECT_EQ(left, expected);
        const FileList &list = m_workspace.fileList();
        // a.htm was not selected, so in neither case is it marked for deletion on the server.
        EXPECT_EQ(list.at(list.find(QStringLiteral("..\\a.htm"))).state == EntryState::DeleteOnServer, false);
        // Locally removes the entries of b.htm and c.gif, leaving a.htm; everywhere keeps all
        // three and marks b.htm DeleteOnServer.
        if (c.markedForServer) {
            EXPECT_EQ(list.at(list.find(QStringLiteral("..\\b.htm"))).state, EntryState::DeleteOnServer);
        }
    }
}

} // namespace
