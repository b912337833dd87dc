/*
 * Tests the log-file dialog on project folders inside a temporary directory. addLog fills them
 * with files of a fixed size and chosen modification times, so the newest-first order and the
 * trimming to fifty are predictable. The dialog is given two project names, the current project
 * and a function mapping a project name to its folder. It reports through a Messages object on a
 * recording presenter.
 */
#include "core/base/messages.h"
#include "core/tools/logfiles.h"
#include "gui/tools/logfilesdialog.h"
#include "support/recordingpresenter.h"
#include "support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

class LogFilesDialogTest : public testing::Test
{
protected:
    QTemporaryDir m_config;
    test::RecordingPresenter m_presenter;
    Messages m_messages{m_presenter};
    // A fixed start time makes every file's modification time, and so the sort order, independent
    // of when the test runs.
    const QDateTime m_start{QDate(2026, 12, 1), QTime(8, 0)};

    QString folderOf(const QString &project) const { return m_config.filePath(project) + QLatin1Char('/'); }

    // A log file written at start + minutes.
    void addLog(const QString &project, const QString &name, int minutes)
    {
        const QString path = folderOf(project) + name;
        // 1200 bytes, so the size column can be checked against 1.200.
        ASSERT_TRUE(test::writeFile(path, QByteArray(1200, 'x')));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The time is set on the open file; minutes times 60 gives seconds, so a file with minutes
        // 7 gets 08:07.
        ASSERT_TRUE(file.setFileTime(m_start.addSecs(minutes * 60), QFileDevice::FileModificationTime));
    }

    std::unique_ptr<LogFilesDialog> dialog()
    {
        // The current project is passed in lower case while the expected title shows Alpha.
        auto shown = std::make_unique<LogFilesDialog>(m_messages, QStringList{"Alpha", "Beta"}, QStringLiteral("alpha"),
                                                      [this](const QString &name) { return folderOf(name); });
        shown->show();
        return shown;
    }

    static QStringList names(const LogFilesDialog &shown)
    {
        QStringList result;
        for (int row = 0; row < shown.logList()->topLevelItemCount(); ++row)
            result.append(shown.logList()->topLevelItem(row)->text(3));
        return result;
    }
};

TEST_F(LogFilesDialogTest, OpeningKeepsTheFiftyNewestOfTheCurrentProjectNewestFirst)
{
    // Sixty logs with modification minutes 0 to 59 and two-digit names; keeping the fifty newest
    // leaves log59 down to log10.
    for (int i = 0; i < 60; ++i)
        addLog(QStringLiteral("Alpha"), QStringLiteral("log%1.ftplog").arg(i, 2, 10, QLatin1Char('0')), i);
    // Not an .ftplog, so it only appears once the send-list kind is shown.
    addLog(QStringLiteral("Alpha"), QStringLiteral("gesendet.ftpsnd"), 5);
    for (int i = 0; i < 55; ++i)
        addLog(QStringLiteral("Beta"), QStringLiteral("b%1.ftplog").arg(i), i);

    auto shown = dialog();
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("   ftp-Protokolle für :    Alpha"));
    const QStringList listed = names(*shown);
    ASSERT_EQ(listed.size(), 50);
    EXPECT_EQ(listed.first(), QStringLiteral("log59.ftplog")) << "newest first, also within one day";
    EXPECT_EQ(listed.last(), QStringLiteral("log10.ftplog")) << "the ten oldest are gone";
    EXPECT_EQ(shown->logList()->topLevelItem(0)->text(2), QStringLiteral("1.200"));
    EXPECT_EQ(QDir(folderOf(QStringLiteral("Beta"))).entryList({"*.ftplog"}).size(), 55) << "other projects stay";

    shown->showKind(logfiles::Kind::SendList);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("   Senden Protokolle für :    Alpha"));
    EXPECT_EQ(names(*shown), QStringList{"gesendet.ftpsnd"});
    // A single row opens without being selected.
    shown->logList()->clearSelection();
    shown->chooseFile();
    EXPECT_EQ(shown->result(), QDialog::Accepted);
    EXPECT_EQ(shown->chosenFile(), folderOf(QStringLiteral("Alpha")) + QStringLiteral("gesendet.ftpsnd"));
}

TEST_F(LogFilesDialogTest, DeletingMarkedAndAll)
{
    // a0 to a2 get minutes 0 to 2, so the rows read a2, a1, a0, and marking rows 0 and 2 leaves
    // only a1.
    for (int i = 0; i < 3; ++i)
        addLog(QStringLiteral("Alpha"), QStringLiteral("a%1.ftplog").arg(i), i);
    addLog(QStringLiteral("Beta"), QStringLiteral("b.ftpsnd"), 1);
    auto shown = dialog();

    // With nothing marked, deleteMarked shows exactly one message and deletes nothing.
    shown->logList()->clearSelection();
    shown->deleteMarked();
    ASSERT_EQ(m_presenter.shown().size(), 1);
    EXPECT_EQ(m_presenter.shown().first().text, QStringLiteral("Kein Eintrag in der Liste markiert"));

    shown->logList()->topLevelItem(0)->setSelected(true);
    shown->logList()->topLevelItem(2)->setSelected(true);
    shown->deleteMarked();
    EXPECT_EQ(names(*shown), QStringList{"a1.ftplog"});
    EXPECT_EQ(QDir(folderOf(QStringLiteral("Alpha"))).entryList({"*.ftplog"}), QStringList{"a1.ftplog"});

    // The queued Yes answers the confirmation that deleteAll asks for.
    m_presenter.answerNext(MessageResult::Yes);
    shown->deleteAll();
    EXPECT_EQ(shown->result(), QDialog::Rejected);
    EXPECT_TRUE(QDir(folderOf(QStringLiteral("Alpha"))).entryList({"*.ftplog", "*.ftpsnd"}).isEmpty());
    EXPECT_TRUE(QDir(folderOf(QStringLiteral("Beta"))).entryList({"*.ftplog", "*.ftpsnd"}).isEmpty())
        << "every project's logs, also of one not shown";
}

} // namespace
