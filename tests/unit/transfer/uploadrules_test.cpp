/*
 * Table-driven tests of the free functions in uploadrules and of one textforms helper. No server
 * or fixture is involved: inputs are plain strings, a FileList or small TransferJob lists, and
 * each case compares one function's output with the expected value. The functions cover choosing
 * the transfer type, attribute rules, folder lists for creation and lookup, timestamps and
 * send-list lines, download server paths, the mass-deletion threshold, page detection and moving
 * pages to the end of a run.
 */
#include "core/base/textforms.h"
#include "core/transfer/uploadrules.h"

#include <gtest/gtest.h>

using namespace loftwing;
using namespace loftwing::uploadrules;

namespace {

TEST(UploadRules, TransferTypeFollowsTheMenuOrTheAsciiList)
{
    struct Case
    {
        TransferMode mode;
        // The list is comma-separated and ends with a comma, so "," stands for an empty setting.
        const char *asciiList; // as ProjectConfig holds it
        const char *file;
        bool ascii;
    };
    const Case cases[] = {
        {TransferMode::Auto, "htm,html,", "/s/index.HTM", true}, // the extension is lowered
        {TransferMode::Auto, "htm,html,", "/s/index.php", false},
        {TransferMode::Auto, "htm,html,", "/s/seite.tml", true}, // "tml," occurs in "html,"
        {TransferMode::Auto, ",", "/s/index.htm", false},        // empty setting: all binary
        {TransferMode::Auto, "htm,html,", "/s/README", false},   // no extension: never ASCII
        {TransferMode::Auto, "htm,html,", "/s/ordner.htm/bild", false},
        {TransferMode::Ascii, ",", "/s/bild.gif", true},
        {TransferMode::Binary, "htm,html,", "/s/index.htm", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sendsAscii(c.mode, QString::fromUtf8(c.asciiList), QString::fromUtf8(c.file)), c.ascii) << c.file;
    }
}

TEST(UploadRules, AttributeComesFromTheFirstRuleNamingTheExtensionInItsOwnCase)
{
    // Each rule lists extensions first and ends with the attribute digits, so "php,cgi,755" gives
    // 755 to .php and .cgi files.
    const QStringList rules{QStringLiteral("php,cgi,755"), QStringLiteral("htm,php,644")};
    struct Case
    {
        const char *file;
        const char *digits;
    };
    const Case cases[] = {
        {"/s/a.php", "755"}, // the first rule wins
        {"/s/a.cgi", "755"},
        {"/s/a.htm", "644"},
        {"/s/a.PHP", ""},    // compared in its own letter case
        {"/s/a.gif", ""},
        {"/s/Makefile", ""}, // no extension, no attribute
    };
    for (const Case &c : cases)
        EXPECT_EQ(attributeFor(rules, QString::fromUtf8(c.file)), QString::fromUtf8(c.digits)) << c.file;
}

TEST(UploadRules, RelativeFoldersComeOnceEachParentsFirst)
{
    TransferList jobs;
    // Per the expected lists, duplicates and the case-different "Sub/deep/" are folded into one
    // folder, the empty folder adds nothing, and the result is sorted so that "a-b" comes first
    // and each parent comes before its children.
    for (const char *dir : {"sub/deep/", "sub/deep/", "", "Sub/deep/", "a-b/", "sub/deep/"}) {
        TransferJob job;
        job.remoteFolder = QString::fromUtf8(dir);
        jobs.push_back(job);
    }
    // The base's trailing slash is not doubled: "/home/web/" plus "sub" gives "/home/web/sub".
    EXPECT_EQ(relativeFolders(jobs, QStringLiteral("/home/web/")),
              (QStringList{"/home/web/a-b", "/home/web/sub", "/home/web/sub/deep"}));
    // An empty base still gives paths that begin at "/".
    EXPECT_EQ(relativeFolders(jobs, QString()), (QStringList{"/a-b", "/sub", "/sub/deep"}));
}

TEST(UploadRules, OnlyEntriesSentAndStillOnTheServerShowTheirFoldersToExist)
{
    struct Row
    {
        const char *name;
        EntryState state;
        const char *sent;
    };
    // Per the expected set, a folder counts as existing only for entries that have a sent text and
    // are UpToDate, AlwaysSend, Changed or Ignored. SendFailed, DeleteOnServer and DeletedLocally
    // entries, and entries never sent, prove nothing. A file at the root adds no folder.
    const Row rows[] = {
        {"..\\wurzel.txt", EntryState::UpToDate, "01.02.2024-10:00:00"},
        {"..\\Bilder\\Urlaub\\a.jpg", EntryState::UpToDate, "01.02.2024-10:00:00"}, // and its parent
        {"..\\immer\\b.txt", EntryState::AlwaysSend, "01.02.2024-10:00:00"},
        {"..\\neu\\c.txt", EntryState::Changed, ""},                           // never sent
        {"..\\geaendert\\d.txt", EntryState::Changed, "01.02.2024-10:00:00"},
        {"..\\fehler\\e.txt", EntryState::SendFailed, "01.02.2024-10:00:00"},
        {"..\\weg\\f.txt", EntryState::DeleteOnServer, "01.02.2024-10:00:00"},   // deleted by this run
        {"..\\lokal\\g.txt", EntryState::DeletedLocally, "01.02.2024-10:00:00"},
        {"..\\ignoriert\\h.txt", EntryState::Ignored, "01.02.2024-10:00:00"},
    };
    FileList list;
    for (const Row &row : rows) {
        FileEntry entry;
        entry.entryName = QString::fromUtf8(row.name);
        entry.state = row.state;
        entry.sentText = QString::fromUtf8(row.sent);
        ASSERT_TRUE(list.append(entry));
    }
    const QSet<QString> expected{"/home/web/bilder", "/home/web/bilder/urlaub", "/home/web/immer",
                                 "/home/web/geaendert", "/home/web/ignoriert"};
    // The returned paths are case-folded, so "Bilder\\Urlaub" appears as
    // "/home/web/bilder/urlaub".
    EXPECT_EQ(foldersKnownToExist(list, QStringLiteral("/home/web/")), expected);
    // In the form of relativeFolders, so that one can be looked up in the other.
    TransferList jobs(1);
    jobs[0].remoteFolder = QStringLiteral("Bilder/Urlaub/");
    // The base is given here without its trailing slash, and the paths must still match the ones
    // built above from "/home/web/".
    for (const QString &folder : relativeFolders(jobs, QStringLiteral("/home/web")))
        EXPECT_TRUE(expected.contains(folder.toCaseFolded())) << folder.toStdString();
}

TEST(UploadRules, AbsoluteFoldersKeepTheirSlashAndOrder)
{
    TransferList jobs(2);
    jobs[0].remoteFolder = QStringLiteral("/www/b");
    jobs[1].remoteFolder = QStringLiteral("/www/a/");
    // The list starts with "/" and then each folder once, with its trailing slash and in job order
    // rather than sorted, so "b" stays ahead of "a".
    EXPECT_EQ(absoluteFolders(jobs), (QStringList{"/", "/www/", "/www/b/", "/www/a/"}));
}

TEST(UploadRules, TextsOfEntriesAndSendList)
{
    const QDateTime time(QDate(2024, 3, 5), QTime(7, 8, 9));
    // Both timestamps use day.month.year; the download form puts '*' between date and time where
    // the transfer form has '-'.
    EXPECT_EQ(transferTimestamp(time), QStringLiteral("05.03.2024-07:08:09"));
    EXPECT_EQ(downloadTimestamp(time), QStringLiteral("05.03.2024*07:08:09"));
    // The first flag picks "Loftwing" or "Client" padded to the same width. The mode word is
    // right-aligned to six characters, hence " Ascii" with a leading space in the next case.
    EXPECT_EQ(sendListLine(true, time, false, QStringLiteral("/s/a.gif")),
              QStringLiteral("Loftwing 05.03.2024 07:08:09  Mode : Binary /s/a.gif"));
    EXPECT_EQ(sendListLine(false, time, true, QStringLiteral("/s/a.htm")),
              QStringLiteral("Client   05.03.2024 07:08:09  Mode :  Ascii /s/a.htm"));
    // Dot thousands separators are accepted, and the value is above the 32-bit signed maximum.
    EXPECT_EQ(textforms::sizeOfText(QStringLiteral("4.294.967.295")), 4294967295LL);
    // The entry name is the path below the root, with "..\\" in front and backslashes; a path
    // outside the root gives an empty string.
    EXPECT_EQ(entryNameOf(QStringLiteral("/s/"), QStringLiteral("/s/bilder/a b.gif")),
              QStringLiteral("..\\bilder\\a b.gif"));
    EXPECT_EQ(entryNameOf(QStringLiteral("/s/"), QStringLiteral("/anders/a.gif")), QString());
}

TEST(UploadRules, DownloadServerPathsHaveOneLeadingSlash)
{
    struct Case
    {
        const char *projectFolder;
        const char *loginFolder;
        const char *expected;
    };
    // Whatever slashes the project folder has, the result joins each part with exactly one slash.
    // An absolute project folder ignores the login folder, and an empty project folder falls back
    // to the login folder.
    const Case cases[] = {
        {"/www", "", "/www/sub/a.htm"},
        {"/www/", "", "/www/sub/a.htm"},
        {"www", "", "/www/sub/a.htm"},
        {"", "", "/sub/a.htm"},
        {"/www", "/www/", "/www/sub/a.htm"},
        {"www", "/home/web/www/", "/home/web/www/sub/a.htm"}, // a relative folder below the user's home
        {"", "/home/web", "/home/web/sub/a.htm"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(downloadServerPath(QLatin1String(c.projectFolder), QLatin1String(c.loginFolder),
                                     QStringLiteral("sub/a.htm")),
                  QLatin1String(c.expected))
            << c.projectFolder << " " << c.loginFolder;
}

TEST(UploadRules, MassDeletionIsAllOfTheListOrMoreThanHalfAndAtLeastTen)
{
    struct Case
    {
        qsizetype toDelete;
        qsizetype listed;
        bool mass;
    };
    // The rule is that either everything listed is deleted, or more than half and at least ten. So
    // 16/30 passes because 16 > 15; 10/19 passes because 10 > 9.5; 9/17 fails only on the minimum;
    // and 0/0 is never a mass deletion.
    const Case cases[] = {
        {21, 21, true},  // the root folder was emptied
        {3, 3, true},    // all of a small site, below the minimum
        {1, 1, true},
        {18, 30, true},  // 60 %
        {12, 30, false}, // 40 %
        {15, 30, false}, // exactly half is not more than half
        {16, 30, true},
        {10, 19, true},  // the minimum itself
        {9, 17, false},  // more than half, under the minimum
        {8, 9, false},
        {0, 0, false},   // nothing to delete in an empty list
        {0, 5, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isMassDeletion(c.toDelete, c.listed), c.mass) << c.toDelete << " of " << c.listed;
}

TEST(UploadRules, PagesAreTheWebPageTypesAndThePageTypesTheAsciiListNames)
{
    struct Case
    {
        const char *asciiList; // as ProjectConfig holds it
        const char *file;
        bool page;
    };
    // Per these cases, htm, html, php, shtml and xhtml are pages on their own. Other types such as
    // cgi and asp count only when the ASCII list names them, and a list naming other types does
    // not take the built-in pages away.
    const Case cases[] = {
        {",", "/s/index.html", true},
        {",", "/s/INDEX.HTM", true},
        {",", "/s/a.php", true},
        {",", "/s/a.shtml", true},
        {",", "/s/a.xhtml", true},
        {",", "/s/bild.gif", false},
        {",", "/s/style.css", false},
        {",", "/s/html", false},              // no extension
        {",", "/s/seite.html/bild.png", false}, // a folder's name proves nothing
        {"pl,cgi,pm,dat,", "/s/cgi-bin/zaehler.cgi", true},
        {"pl,cgi,pm,dat,", "/s/lib/Modul.pm", false}, // listed, but no page type
        {",", "/s/zaehler.cgi", false},               // a page type the list does not name
        {"asp,", "/s/a.asp", true},
        {"phtml,", "/s/a.html", true},
        {"xhtml,", "/s/a.htm", true},
        {"sp,", "/s/a.asp", false}, // "sp," occurs in "asp," but names another type
    };
    for (const Case &c : cases)
        EXPECT_EQ(isPage(QString::fromUtf8(c.asciiList), QString::fromUtf8(c.file)), c.page) << c.asciiList << " " << c.file;
}

TEST(UploadRules, PagesGoAfterTheOtherFilesEachPartInItsOrder)
{
    TransferList jobs;
    for (const char *name : {"index.html", "a.gif", "sub/seite.htm", "b.css", "zaehler.cgi", "c.js"}) {
        TransferJob job;
        job.localPath = QStringLiteral("/s/") + QString::fromUtf8(name);
        jobs.push_back(job);
    }
    // "cgi," makes zaehler.cgi a page through the list.
    putPagesLast(jobs, QStringLiteral("cgi,"));
    QStringList order;
    for (const TransferJob &job : jobs)
        order.append(job.localPath.mid(3));
    // The reordering is stable in both groups: the non-pages keep their relative order, and so do
    // the pages.
    EXPECT_EQ(order, (QStringList{"a.gif", "b.css", "c.js", "index.html", "sub/seite.htm", "zaehler.cgi"}));
}

} // namespace
