// The places that open the editor or the image window from the main window: the file list's
// double click and menu entry, and the session log.
#include "core/base/logbuffer.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"
#include "gui/editor/editorwindow.h"
#include "gui/editor/imagewindow.h"
#include "gui/editor/viewercontroller.h"
#include "gui/filelist/filelistview.h"
#include "gui/mainwindow/logpanel.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainwindow.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Fixture with a site holding an HTML page and a PNG, a project "Web" over it, and a started,
// shown main window whose file list the searchNewFiles action has filled. Members initialise in
// declaration order, so m_store exists before m_workspace is built from it, and both exist before
// the window made in SetUp.
class ViewerHooksTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    QTemporaryDir m_site;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;
    std::unique_ptr<MainWindow> m_window;

    void SetUp() override
    {
        QFile page(m_site.filePath(QStringLiteral("index.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        // The page's second line is "<p>Hallo</p>"; the test reads text(1) from the editor and
        // trims it, which also drops the CRLF line ending the file uses.
        page.write("<html>\r\n<p>Hallo</p>\r\n</html>\r\n");
        page.close();
        // A 12 by 10 solid blue picture; its content does not matter, it only has to be saved as a
        // PNG so the list holds logo.png.
        QImage picture(12, 10, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(m_site.filePath(QStringLiteral("logo.png"))));
        ProjectSettings settings = projectfields::newProjectSettings();
        settings.setString(QStringLiteral("root"), m_site.path());
        settings.setString(QStringLiteral("url"), QStringLiteral("127.0.0.1"));
        settings.setString(QStringLiteral("user"), QStringLiteral("anna"));
        ASSERT_TRUE(ProjectStore(m_store).create(QStringLiteral("Web"), settings));
        m_store.writeString(settingskeys::Default, QStringLiteral("LastAccount"), QStringLiteral("Web"));
        m_window = std::make_unique<MainWindow>(m_workspace, &m_presenter);
        m_window->startUp();
        m_window->show();
        // The search fills m_workspace.fileList(), which doubleClickEntry scans to find the row to
        // click; the ASSERT ends SetUp if the action did not run.
        ASSERT_TRUE(m_window->actions().execute(QStringLiteral("searchNewFiles")));
    }

    void TearDown() override
    {
        // m_window stays null when an ASSERT in SetUp returned before it was made, and TearDown
        // still runs then.
        if (m_window)
            m_window->close();
        m_window.reset();
    }

    // Double-clicks the file-list row of that name and returns what the window shown then held.
    template <typename Window>
    QString doubleClickEntry(const QString &name, const std::function<QString(Window &)> &look)
    {
        FileListView &view = *m_window->fileListView();
        int row = -1;
        // The loop does not break, so the last entry whose name ends with the given name wins;
        // with none, row stays -1 and only the EXPECT below reports it.
        for (int i = 0; i < m_workspace.fileList().size(); ++i) {
            if (m_workspace.fileList().at(i).entryName.endsWith(name))
                row = i;
        }
        EXPECT_GE(row, 0) << name.toStdString();
        // Returned unchanged when no window of type Window was found while the timer ran.
        QString seen = QStringLiteral("(nichts gezeigt)");
        // A zero timer runs only once an event loop spins, here the loop of the window the double
        // click opens; look reads that window and done(Accepted) ends its loop so mouseDClick can
        // return.
        QTimer::singleShot(0, m_window.get(), [&] {
            if (auto *shown = m_window->findChild<Window *>()) {
                seen = look(*shown);
                shown->done(QDialog::Accepted);
            }
        });
        const QPoint at = view.visualRect(view.model()->index(row, 0)).center();
        // A single click selects the row first, then the double click opens it.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
        return seen;
    }
};

} // namespace

TEST_F(ViewerHooksTest, AFileListEntryOpensByItsKindAndTheLogOpensHighlighted)
{
    EXPECT_EQ(doubleClickEntry<EditorWindow>(QStringLiteral("index.html"),
                                             [](EditorWindow &editor) {
                                                 // Joins the document type and the trimmed second
                                                 // line, giving "html|<p>Hallo</p>" for the page
                                                 // written in SetUp.
                                                 return editor.documentType() + u'|' + editor.textArea()->text(1).trimmed();
                                             }),
              QStringLiteral("html|<p>Hallo</p>"));
    EXPECT_EQ(doubleClickEntry<ImageWindow>(QStringLiteral("logo.png"),
                                            [](ImageWindow &image) { return image.windowTitle(); }),
              QStringLiteral("logo.png"));

    // The menu entry of the list acts on the selected entry.
    const QList<QAction *> entries = m_window->fileListView()->findChild<QMenu *>(QStringLiteral("popDateiListe"))->actions();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](QAction *action) {
        return action->text() == QStringLiteral("Ansehen - Editieren (Doppelklick)");
    }));

    // The line is appended before viewLog opens the log, so the editor must show it.
    m_workspace.logBuffer().append(QStringList{QStringLiteral("12:00:00 000 Fehler  ! Verbindung verloren")});
    QString log;
    // Same zero-timer pattern as doubleClickEntry; lines.size() - 2 skips the last piece after the
    // final newline, so it reads the appended line, and value() yields an empty string if there
    // are fewer lines.
    QTimer::singleShot(0, m_window.get(), [&] {
        if (auto *editor = m_window->findChild<EditorWindow *>()) {
            const QStringList lines = editor->textArea()->text().split(u'\n');
            log = editor->statusText(3) + u'|' + editor->documentType() + u'|' + lines.value(lines.size() - 2);
            editor->done(QDialog::Accepted);
        }
    });
    ASSERT_TRUE(m_window->actions().execute(QStringLiteral("viewLog")));
    EXPECT_EQ(log, QStringLiteral(" Log Buffer|logbuffer|12:00:00 000 Fehler  ! Verbindung verloren"));
}
