#include "core/base/textforms.h"
#include "core/filelist/changecheck.h"
#include "core/filelist/filewalker.h"
#include "core/filelist/newfilesearch.h"
#include "core/transfer/sessionlog.h"
#include "support/corerig.h"
#include "support/recordingpresenter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace loftwing;

namespace {

// A small site on disk and a loaded project whose root it is.
class SiteTest : public testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString m_root = QDir::cleanPath(m_dir.path()) + QStringLiteral("/");
    test::CoreRig m_rig;
    test::RecordingPresenter m_presenter;
    Messages m_messages{m_presenter};
    ChangeCheck m_check{m_rig.listUpdateContext(), m_messages};
    NewFileSearch m_search{m_rig.listUpdateContext(), m_rig.log(), m_messages, m_check};
    QDateTime m_past = QDateTime::currentDateTime().addDays(-3);

    void SetUp() override
    {
        LoadedProject &project = m_rig.project();
        project.name = QStringLiteral("Test");
        project.rootFolder = m_root + QStringLiteral("site/");
        project.rootFolderExists = true;
        QDir().mkpath(project.rootFolder);
    }

    QString path(const QString &relative) const { return m_rig.project().rootFolder + relative; }

    void write(const QString &relative, const QByteArray &content = "x", const QDateTime &time = {})
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time.isValid() ? time : m_past, QFileDevice::FileModificationTime));
    }

    QStringList names() const
    {
        QStringList result;
        for (const FileEntry &entry : m_rig.fileList().entries())
            result << entry.entryName;
        return result;
    }

    const FileEntry &entry(const char *name) const
    {
        const qsizetype row = m_rig.fileList().find(QString::fromUtf8(name));
        EXPECT_GE(row, 0) << name;
        return m_rig.fileList().at(std::max<qsizetype>(row, 0));
    }
};

TEST_F(SiteTest, SearchListsWhatTheRulesLetThroughFolderByFolder)
{
    write(QStringLiteral("index.html"));
    write(QStringLiteral(".htaccess"));
    write(QStringLiteral("alt.bak"));
    write(QStringLiteral("bilder/logo.gif"));
    write(QStringLiteral("bilder/groß/Ölbild.jpg"));
    write(QStringLiteral("intern/geheim.html"));
    write(QStringLiteral(".git/config"));
    write(QStringLiteral(".well-known/security.txt"));
    write(QStringLiteral("zeta/z.html"));
    ASSERT_EQ(::mkfifo(path(QStringLiteral("pipe")).toUtf8().constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("bilder")), path(QStringLiteral("bilder/zurueck"))));
    // A name from an old archive in Latin-1: it must not become an entry under a mangled name.
    const QByteArray latin1Name = QFile::encodeName(path(QString())) + "caf\xe9.html";
    const int latin1File = ::open(latin1Name.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(latin1File, 0);
    ::close(latin1File);

    ProjectConfig &config = m_rig.project().config;
    config.excludedFolders = {path(QStringLiteral("INTERN/"))};
    config.excludedNames = {QStringLiteral("*.bak")};
    m_search.searchNewFiles(true);

    QStringList found = names();
    found.sort();
    EXPECT_EQ(found, (QStringList{"..\\.htaccess", "..\\.well-known\\security.txt", "..\\bilder\\groß\\Ölbild.jpg",
                                  "..\\bilder\\logo.gif", "..\\index.html", "..\\zeta\\z.html"}));
    // A folder's files come before the files of its subfolders.
    EXPECT_LT(names().indexOf("..\\bilder\\logo.gif"), names().indexOf("..\\bilder\\groß\\Ölbild.jpg"));
    EXPECT_EQ(entry("..\\index.html").state, EntryState::Changed) << "the refresh marks new files to send";
    EXPECT_EQ(entry("..\\index.html").modifiedText, textforms::fileTimestamp(m_past));
    const QString log = m_rig.logLines().join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("verweist auf sich selbst")));
    EXPECT_TRUE(log.contains(QStringLiteral("! Übergangen, der Name ist kein UTF-8 (bitte umbenennen): ")
                             + path(QStringLiteral("caf\\xe9.html"))))
        << log.toStdString();
    const QString end = m_rig.logLines().constLast();
    EXPECT_TRUE(!sessionlog::isStamped(end) && end.contains(QStringLiteral(" Dateien überprüft in ")))
        << end.toStdString();
    EXPECT_EQ(m_search.filesSeen(), 7) << "excluded names count as seen, excluded folders are not entered";

    ::unlink(latin1Name.constData()); // a name Qt cannot spell would stay behind in the temporary folder

    m_rig.project().config.noRootFiles = true;
    m_rig.fileList().reset({});
    m_search.searchNewFiles(false);
    EXPECT_EQ(m_rig.fileList().find(QStringLiteral("..\\index.html")), -1);
    EXPECT_GE(m_rig.fileList().find(QStringLiteral("..\\zeta\\z.html")), 0);
}

TEST_F(SiteTest, SearchCorrectsLetterCaseInsteadOfAddingAgain)
{
    write(QStringLiteral("index.htm"));
    write(QStringLiteral("Bilder/a.gif"));
    write(QStringLiteral("logo.gif"));
    write(QStringLiteral("LOGO.gif"));
    m_rig.fileList().reset({
        FileEntry{QStringLiteral("..\\Index.htm"), {}, {}, QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("x"), {}, EntryState::UpToDate},
        FileEntry{QStringLiteral("..\\logo.gif"), {}, {}, QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("x"), {}, EntryState::UpToDate},
        FileEntry{QStringLiteral("..\\bilder\\A.GIF"), {}, {}, QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("x"), {}, EntryState::Ignored},
    });
    m_search.searchNewFiles(false);
    EXPECT_EQ(names(), (QStringList{"..\\index.htm", "..\\logo.gif", "..\\Bilder\\a.gif"}));
    // Both spellings exist: the entry keeps its file, and the other one is named.
    EXPECT_TRUE(m_rig.logLines().join('\n').contains(
        QStringLiteral("! Nicht in der Liste, der Name unterscheidet sich von ..\\logo.gif nur in der "
                       "Groß-/Kleinschreibung: ")
        + path(QStringLiteral("LOGO.gif"))))
        << m_rig.logLines().join('\n').toStdString();
    EXPECT_EQ(entry("..\\index.htm").statusText, QStringLiteral("Schreibweise geändert"));
    EXPECT_EQ(entry("..\\index.htm").state, EntryState::Changed);
    EXPECT_TRUE(entry("..\\index.htm").sentText.isEmpty());
    EXPECT_EQ(entry("..\\Bilder\\a.gif").state, EntryState::Ignored) << "ignored entries stay ignored";
}

TEST_F(SiteTest, StopDuringTheSearchKeepsWhatWasAdded)
{
    for (int i = 0; i < 30; ++i)
        write(QStringLiteral("ordner%1/datei.html").arg(i));
    // A slow window: every event round takes longer than the interval between rounds, so each
    // step of the walk gets one. "Stop" arrives in the fourth.
    int rounds = 0;
    m_rig.setWaitHook([&] {
        QThread::msleep(20);
        if (++rounds == 4)
            m_rig.abortFlag().set();
    });
    m_search.searchNewFiles(false);
    EXPECT_GT(m_rig.fileList().size(), 0);
    EXPECT_LT(m_rig.fileList().size(), 30);
}

TEST_F(SiteTest, ChangeCheckFollowsTheDecisionTable)
{
    // One entry per state before; each row is checked against a missing file, a file whose
    // folder changed letter case, an unchanged file and a touched file.
    const QString sent = textforms::fileTimestamp(m_past);
    std::vector<FileEntry> entries;
    for (int state = 0; state < kEntryStateCount; ++state) {
        for (const char *finding : {"missing", "recased", "same", "touched"}) {
            const QString base = QStringLiteral("s%1-%2.html").arg(state).arg(QLatin1String(finding));
            const bool recased = QLatin1String(finding) == QLatin1String("recased");
            const QString name = recased ? QStringLiteral("..\\Ordner\\") + base : QStringLiteral("..\\") + base;
            if (QLatin1String(finding) == QLatin1String("same"))
                write(base, "x", m_past);
            else if (QLatin1String(finding) == QLatin1String("touched"))
                write(base, "neu", m_past.addSecs(3600));
            else if (recased)
                write(QStringLiteral("ordner/") + base, "x", m_past);
            entries.push_back(FileEntry{name, {}, {}, QStringLiteral("1"), sent, sent, {}, EntryState(state)});
        }
    }
    struct Row
    {
        int missingWithoutAutoDelete, recased, same, touched;
    };
    // An entry of a file that was gone (2, 6) and is there again is compared like any other:
    // unchanged it is up to date, touched it is changed; it is never deleted on the server.
    const Row table[kEntryStateCount] = {
        {2, 3, 0, 3}, {2, 3, 1, 1}, {2, 3, 0, 3}, {2, 3, 3, 3}, {2, 3, 4, 4}, {2, 3, 5, 5}, {2, 3, 0, 3},
    };
    for (const bool autoDelete : {false, true}) {
        m_rig.project().config.autoDeleteLost = autoDelete;
        m_rig.fileList().reset(entries);
        ASSERT_TRUE(m_check.checkForChanges());
        for (int state = 0; state < kEntryStateCount; ++state) {
            const QString prefix = QStringLiteral("s%1-").arg(state);
            const auto stateOf = [&](const char *finding, bool recased = false) {
                const QString name = (recased ? QStringLiteral("..\\ordner\\") : QStringLiteral("..\\")) + prefix
                                   + QLatin1String(finding) + QStringLiteral(".html");
                const qsizetype row = m_rig.fileList().find(name);
                EXPECT_GE(row, 0) << name.toStdString();
                return row < 0 ? -1 : int(m_rig.fileList().at(row).state);
            };
            const Row &expected = table[state];
            EXPECT_EQ(stateOf("missing"), autoDelete ? 6 : expected.missingWithoutAutoDelete) << "state " << state;
            EXPECT_EQ(stateOf("recased", true), expected.recased) << "state " << state;
            EXPECT_EQ(stateOf("same"), expected.same) << "state " << state;
            EXPECT_EQ(stateOf("touched"), expected.touched) << "state " << state;
        }
        const FileEntry &recased = entry("..\\ordner\\s0-recased.html");
        EXPECT_EQ(recased.entryName, QStringLiteral("..\\ordner\\s0-recased.html"));
        EXPECT_TRUE(recased.sentText.isEmpty());
    }
    // The last run had automatic deletion on: every missing entry is to delete, whatever it was.
    EXPECT_EQ(m_rig.fileList().totals.filesToDelete, kEntryStateCount) << "only the missing ones";
    EXPECT_EQ(m_rig.fileList().at(0).state, EntryState::DeleteOnServer) << "work first, highest state first";
}

TEST_F(SiteTest, FilesThatCameBackAreNotDeletedOnTheServer)
{
    const QString sent = textforms::fileTimestamp(m_past);
    write(QStringLiteral("zurück.html"), "x", m_past);
    write(QStringLiteral("ordner/geändert.html"), "neu", m_past.addSecs(3600));
    m_rig.fileList().reset({
        FileEntry{QStringLiteral("..\\zurück.html"), {}, {}, QStringLiteral("1"), sent, sent, {}, EntryState::DeleteOnServer},
        FileEntry{QStringLiteral("..\\ordner\\geändert.html"), {}, {}, QStringLiteral("1"), sent, sent, {},
                  EntryState::DeletedLocally},
        FileEntry{QStringLiteral("..\\weg.html"), {}, {}, QStringLiteral("1"), sent, sent, {}, EntryState::DeleteOnServer},
    });
    EXPECT_EQ(m_check.restoreReturnedFiles(), 2);
    EXPECT_EQ(entry("..\\zurück.html").state, EntryState::UpToDate);
    EXPECT_EQ(entry("..\\ordner\\geändert.html").state, EntryState::Changed);
    EXPECT_EQ(entry("..\\ordner\\geändert.html").sizeText, QStringLiteral("3"));
    EXPECT_EQ(entry("..\\weg.html").state, EntryState::DeleteOnServer);
    EXPECT_EQ(m_rig.fileList().totals.filesToDelete, 1);
    EXPECT_EQ(m_rig.fileList().totals.filesToSend, 1);
    EXPECT_EQ(m_check.restoreReturnedFiles(), 0);
}

TEST_F(SiteTest, ANewListIsUpToDateAndSaysSo)
{
    write(QStringLiteral("index.html"));
    m_rig.listPresentation().setCaption(QStringLiteral("Dateiliste wurde nicht aktualisiert"), true);
    m_presenter.answerNext(MessageResult::No); // not marked as sent
    m_search.rebuildList();
    EXPECT_EQ(names(), QStringList{QStringLiteral("..\\index.html")});
    EXPECT_FALSE(m_rig.listPresentation().header().warning);
    EXPECT_EQ(m_rig.listPresentation().header().caption, QStringLiteral("Automatischer Upload von neuen und geänderten Dateien"));
}

TEST_F(SiteTest, UnchangedTimeKeepsTheOldSizeAndStopEndsWithoutSorting)
{
    write(QStringLiteral("a.html"), "viel länger als vorher", m_past);
    const QString sent = textforms::fileTimestamp(m_past);
    m_rig.fileList().reset({FileEntry{QStringLiteral("..\\a.html"), {}, {}, QStringLiteral("1"), sent, sent, {},
                                            EntryState::UpToDate}});
    EXPECT_TRUE(m_check.checkForChanges());
    EXPECT_EQ(m_rig.fileList().at(0).sizeText, QStringLiteral("1"));

    m_rig.status().clear();
    m_check.checkForChanges();
    QStringList progress;
    for (const auto &[percent, visible] : m_rig.status().progress())
        progress << QStringLiteral("%1%2").arg(percent).arg(visible ? "%" : "");
    EXPECT_EQ(progress, (QStringList{"0%", "0"})) << "with one entry the progress stays at 0";
}

TEST_F(SiteTest, StatusRefreshMarksChangedEntriesAndCountsTotals)
{
    m_rig.fileList().reset({
        FileEntry{"..\\neu.html", "Neue Datei", {}, "1.000", "01.01.2026-10:00:00", {}, {}, EntryState::UpToDate},
        FileEntry{"..\\alt.html", {}, {}, "2.000", "01.01.2026-10:00:00", "01.01.2026-10:00:00", {}, EntryState::UpToDate},
        FileEntry{"..\\weg.html", {}, {}, "5", {}, {}, {}, EntryState::DeleteOnServer},
        FileEntry{"..\\egal.html", {}, {}, "7", {}, {}, {}, EntryState::Ignored},
    });
    m_check.refreshStates();
    const ListTotals &totals = m_rig.fileList().totals;
    EXPECT_EQ(totals.filesToSend, 1);
    EXPECT_EQ(totals.bytesToSend, 1000);
    EXPECT_EQ(totals.filesToDelete, 1);
    EXPECT_EQ(totals.listBytes, 3012);
    EXPECT_EQ(names(), (QStringList{"..\\weg.html", "..\\neu.html", "..\\egal.html", "..\\alt.html"}));
    EXPECT_EQ(entry("..\\neu.html").statusText, QStringLiteral("Prüfungsergebnis positiv, wird gesendet"));
}

} // namespace
