// The comparison of the local and the server folder by name.
#include "core/client/foldersync.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Reduces files to their names in the given order, so results compare with plain string lists.
QStringList namesOf(const QList<SyncFile> &files)
{
    QStringList names;
    for (const SyncFile &file : files)
        names.append(file.name);
    return names;
}

// missingIn(a, b) returns the files of a whose name, compared without letter case, is nowhere in
// b, and it keeps a's order. Sizes play no part. Called both ways it gives what to send and what
// to fetch. Umlauts such as Ä and ä count as the same letter too.
TEST(FolderSync, EachSideOffersTheNamesTheOtherLacksLetterCaseIgnored)
{
    struct Case
    {
        const char *what;
        QList<SyncFile> local;
        QList<SyncFile> server;
        QStringList toSend;
        QStringList toFetch;
    };
    const Case cases[] = {
        {"a.htm and A.HTM are one file",
         {{"a.htm", 10}, {"b.htm", 20}},
         {{"A.HTM", 11}, {"c.gif", 30}},
         {"b.htm"},
         {"c.gif"}},
        {"same names, other sizes: nothing to do", {{"x.htm", 1}, {"Y.htm", 2}}, {{"y.HTM", 5}, {"x.htm", 9}}, {}, {}},
        {"an empty side takes everything in its order", {{"z", 1}, {"a", 2}}, {}, {"z", "a"}, {}},
        {"umlauts compare without case too", {{"Ärger.txt", 1}}, {{"äRGER.TXT", 1}}, {}, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(namesOf(foldersync::missingIn(c.local, c.server)), c.toSend) << c.what;
        EXPECT_EQ(namesOf(foldersync::missingIn(c.server, c.local)), c.toFetch) << c.what;
    }
}

// totalSize leaves out the -1 size, so 500 + 12 gives 512. Count and total go unchanged into two
// fixed question texts, one for sending and one for fetching.
TEST(FolderSync, TheQuestionsNameCountAndSize)
{
    const QList<SyncFile> files{{"a", 500}, {"b", 12}, {"c", -1}};
    EXPECT_EQ(foldersync::totalSize(files), 512) << "an unknown size counts as nothing";
    EXPECT_EQ(foldersync::sendQuestion(3, 512),
              QStringLiteral("Es müssen 3 Dateien mit 512  b zum Server geschickt werden\n"
                             "Sollen die Daten jetzt gesendet werden ?"));
    EXPECT_EQ(foldersync::fetchQuestion(1, 512),
              QStringLiteral("Es müssen 1 Dateien mit 512  b vom Server empfangen werden\n"
                             "Sollen die Daten jetzt empfangen werden ?"));
}

} // namespace
