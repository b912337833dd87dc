// The comparison of the file list with a server tree: which entries count, what differs, what
// is unknown, and what marking changes.
#include "core/client/serververification.h"
#include "core/filelist/filelist.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Builds an entry that looks already sent: its sent time equals its modified time and a transfer
// time is set. Its name is relative, with backslashes and a "..\" prefix, and the comparison maps
// it under the server folder.
FileEntry sentEntry(const char *name, const char *size, EntryState state = EntryState::UpToDate)
{
    FileEntry entry;
    entry.entryName = QString::fromUtf8(name);
    entry.sizeText = QString::fromUtf8(size);
    entry.modifiedText = QStringLiteral("01.12.2026-10:00");
    entry.sentText = entry.modifiedText;
    entry.transferText = QStringLiteral("02.12.2026-10:00:00");
    entry.state = state;
    return entry;
}

TEST(ServerVerification, FindsMissingDifferentChangedAndUnknownFiles)
{
    // An empty sent time marks the entry as never sent, so it is not compared even though the
    // server has a file of that name.
    FileEntry unsent = sentEntry("..\\neu.html", "5", EntryState::Changed);
    unsent.sentText.clear();
    const std::vector<FileEntry> entries{
        sentEntry("..\\index.html", "1.234"),                             // on the server as sent
        sentEntry("..\\bilder\\a.gif", "3.000"),                          // missing
        sentEntry("..\\bilder\\b.gif", "10"),                             // another size
        sentEntry("..\\text.txt", "10"),                                  // another size, but sent as text
        sentEntry("..\\später.html", "7"),                                // changed on the server
        sentEntry("..\\weg.html", "7", EntryState::DeleteOnServer),      // to be deleted: not compared
        unsent,                                                           // never sent: not compared
    };
    RemoteTree tree;
    // Each server file gives its path, its time text and its size in bytes; the brace field is
    // left empty.
    tree.files = {
        {QStringLiteral("/www/index.html"), QStringLiteral("02.12.2026-09:59"), {}, 1234},
        {QStringLiteral("/www/bilder/b.gif"), QStringLiteral("02.12.2026-09:59"), {}, 11},
        {QStringLiteral("/www/text.txt"), QStringLiteral("02.12.2026-09:59"), {}, 12},
        {QStringLiteral("/www/später.html"), QStringLiteral("03.12.2026-08:00"), {}, 7},
        {QStringLiteral("/www/weg.html"), QStringLiteral("02.12.2026-09:59"), {}, 7},
        {QStringLiteral("/www/neu.html"), QStringLiteral("02.12.2026-09:59"), {}, 3},
        {QStringLiteral("/www/fremd.php"), QStringLiteral("02.12.2026-09:59"), {}, 99},
        // What a cut upload left under its temporary name is the upload's own, not unknown.
        {QStringLiteral("/www/bilder/.a.gif.loftwing-part"), QStringLiteral("02.12.2026-09:59"), {}, 700},
        {QStringLiteral("/www/.loftwing-part"), QStringLiteral("02.12.2026-09:59"), {}, 1},
    };
    VerificationRules rules;
    // Names ending in .txt count as sent in text mode, where the server size may differ, so
    // text.txt at 10 against 12 bytes is not reported.
    rules.sentAsText = [](const QString &name) { return name.endsWith(QLatin1String(".txt")); };
    // With exact times the server time is compared, so später.html, whose server time lies after
    // its sent time, is reported as changed.
    rules.exactTimes = true;

    // Worked: of seven entries the one to be deleted and the unsent one are skipped, so five are
    // compared. The part file named after a.gif belongs to that upload and is not reported, but
    // the bare part-suffix file is.
    const VerificationReport report = compareWithServer(entries, tree, QStringLiteral("/www/"), rules);
    QStringList found;
    for (const VerificationFinding &finding : report.findings)
        found << findingWord(finding.kind) + u' ' + finding.serverPath;
    // Findings for entries come first, in list order, and server files without an entry follow as
    // unknown.
    EXPECT_EQ(found, (QStringList{QStringLiteral("fehlt /www/bilder/a.gif"), QStringLiteral("Größe /www/bilder/b.gif"),
                                  QStringLiteral("geändert /www/später.html"), QStringLiteral("unbekannt /www/fremd.php"),
                                  QStringLiteral("unbekannt /www/.loftwing-part")}));
    EXPECT_EQ(report.comparedEntries, 5);

    // Without exact times, LIST times are left out; the root given without a trailing slash still
    // matches the same paths.
    rules.exactTimes = false;
    EXPECT_EQ(compareWithServer(entries, tree, QStringLiteral("/www"), rules).count(VerificationFinding::Kind::ChangedOnServer), 0)
        << "LIST times are not compared";

    FileList list;
    list.reset(entries);
    // Only findings that belong to an entry (missing, size, changed) are marked, giving 3; an
    // unknown server file has no entry to mark.
    EXPECT_EQ(markForSending(list, report), 3);
    for (const char *name : {"..\\bilder\\a.gif", "..\\bilder\\b.gif", "..\\später.html"}) {
        const FileEntry &entry = list.at(list.find(QString::fromUtf8(name)));
        EXPECT_EQ(entry.state, EntryState::Changed) << name;
        // The sent time is cleared too, so each marked entry counts as unsent again.
        EXPECT_TRUE(entry.sentText.isEmpty()) << name;
    }
    // index.html matches: its size text 1.234 is read as 1234 bytes, the size the server gives, so
    // it stays up to date.
    EXPECT_EQ(list.at(list.find(QStringLiteral("..\\index.html"))).state, EntryState::UpToDate);
}

} // namespace
