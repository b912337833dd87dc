/*
 * Starts a full main window on a project whose root is a temporary folder, writes a line to the
 * session log and opens the log manager through its action. It then checks that the running
 * session's log file is the only one listed and holds every line the log panel shows.
 */
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/filelist/liststream.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/tools/logfilesdialog.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// "Protokolle" > "verwalten ..." lists the session that is still going on, with every line the
// log panel shows, and the panel keeps them.
TEST(LogFilesController, TheManagerListsTheRunningSessionsLog)
{
    test::TemporaryHome home;
    SettingsStore store(ProgramFolders::settingsFile());
    Workspace workspace(store);
    test::RecordingPresenter presenter;
    QTemporaryDir site;
    ProjectStore projects(store);
    // The project root is the temporary folder with a trailing slash, and the project gets an
    // empty file list.
    ASSERT_TRUE(projects.create(QStringLiteral("Seite"),
                                ProjectSettings::fromBytes("root=" + site.path().toUtf8() + "/\r\nnoop=true\r\n")));
    ASSERT_TRUE(projects.writeList(QStringLiteral("Seite"), liststream::write({}, {})));
    // LastAccount makes startUp load Seite, which the assertion after it requires.
    store.writeString(settingskeys::Default, QStringLiteral("LastAccount"), QStringLiteral("Seite"));
    MainWindow window(workspace, &presenter);
    window.startUp();
    ASSERT_EQ(workspace.currentProject(), QStringLiteral("Seite"));
    workspace.writeToLog(QStringLiteral("+ Eine Zeile dieser Sitzung"));
    // The panel's line count before the manager opens, compared later with the file's line endings
    // and with the panel itself.
    const qsizetype panelLines = workspace.logBuffer().count();

    QStringList listed;
    QByteArray newest;
    // The manager is modal, so trigger blocks in its event loop; this timer fires inside that loop
    // every 20 ms until a LogFilesDialog is the active modal widget, collects the listed names and
    // the first file's contents, and rejects the dialog so that trigger returns.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<LogFilesDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        for (int row = 0; row < dialog->logList()->topLevelItemCount(); ++row)
            listed.append(dialog->logList()->topLevelItem(row)->text(3));
        if (!listed.isEmpty()) {
            QFile file(ProgramFolders::projectFolder(QStringLiteral("Seite")) + listed.first());
            if (file.open(QIODevice::ReadOnly))
                newest = file.readAll();
        }
        dialog->reject();
    });
    poll.start();
    window.actions().action(QStringLiteral("manageLogFiles"))->trigger();

    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed.first().endsWith(QStringLiteral(".ftplog")));
    // One CRLF ends each line, so the file holds exactly as many lines as the panel.
    EXPECT_EQ(newest.count("\r\n"), panelLines);
    EXPECT_TRUE(newest.contains("Eine Zeile dieser Sitzung"));
    EXPECT_EQ(workspace.logBuffer().count(), panelLines) << "the panel keeps its lines";
    window.close();
}

} // namespace
