#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"
#include "gui/filelist/filelistmodel.h"
#include "gui/filelist/filelistview.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainwindow.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

TEST(ListUpdate, MarksExactlyTheNewChangedAndDeletedFilesInTheView)
{
    test::TemporaryHome home;
    QTemporaryDir site;
    const auto write = [&](const QString &name, const QByteArray &content) {
        QDir().mkpath(QFileInfo(site.filePath(name)).absolutePath());
        QFile file(site.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
    };
    write(QStringLiteral("index.html"), "a");
    write(QStringLiteral("bleibt.html"), "b");
    write(QStringLiteral("weg.html"), "c");
    SettingsStore store(ProgramFolders::settingsFile());
    ProjectSettings settings = projectfields::newProjectSettings();
    settings.setString(QStringLiteral("root"), site.path());
    settings.setBool(QStringLiteral("cbPruefen"), false);
    ASSERT_TRUE(ProjectStore(store).create(QStringLiteral("Seite"), settings));
    store.writeString(settingskeys::Default, QStringLiteral("LastAccount"), QStringLiteral("Seite"));

    Workspace workspace(store);
    test::RecordingPresenter presenter;
    presenter.answerNext(MessageResult::No); // the first update: upload now? no
    presenter.answerNext(MessageResult::No); // the second one
    MainWindow window(workspace, &presenter);
    window.startUp();
    window.actions().action(QStringLiteral("updateList"))->trigger();
    const QAbstractItemModel *model = window.fileListView()->model();
    ASSERT_EQ(model->rowCount(), 3);

    // Everything found is "sent" by hand: mark all entries as sent.
    {
        FileList::BulkEdit edit(workspace.fileList());
        for (qsizetype row = 0; row < edit.size(); ++row) {
            FileEntry entry = edit.at(row);
            entry.sentText = entry.modifiedText;
            entry.state = EntryState::UpToDate;
            edit.set(row, entry);
        }
    }
    write(QStringLiteral("index.html"), "geändert");
    QFile touched(site.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    touched.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    touched.close();
    QFile::remove(site.filePath(QStringLiteral("weg.html")));
    write(QStringLiteral("neu/neu.html"), "d");

    window.actions().action(QStringLiteral("updateList"))->trigger();
    QMap<QString, QString> statusByName;
    for (int row = 0; row < model->rowCount(); ++row)
        statusByName.insert(model->index(row, FileListModel::Name).data().toString(),
                            model->index(row, FileListModel::Status).data().toString());
    const QMap<QString, QString> expected = {
        {QStringLiteral("..\\index.html"), QStringLiteral("Prüfungsergebnis positiv, wird gesendet")},
        {QStringLiteral("..\\bleibt.html"), QString()},
        {QStringLiteral("..\\weg.html"), QStringLiteral("Wird vom Server gelöscht")},
        {QStringLiteral("..\\neu\\neu.html"), QStringLiteral("Prüfungsergebnis positiv, wird gesendet")},
    };
    EXPECT_EQ(statusByName, expected);
    EXPECT_EQ(presenter.shown().size(), 3) << "the missing list at load, then two questions";
    EXPECT_EQ(presenter.shown().last().text, QStringLiteral("Es sind 2 Dateien zu senden\nEs sind 1 Dateien zu löschen\n"
                                                            "Sollen die Dateien jetzt gesendet bzw. gelöscht werden?"));
    EXPECT_EQ(model->index(0, FileListModel::Name).data().toString(), QStringLiteral("..\\weg.html"))
        << "work first: deletions, then sends";
}

} // namespace
