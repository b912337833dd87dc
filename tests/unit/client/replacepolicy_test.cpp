// The question before a transfer writes over a file of the same name: when it is asked, which
// answer Enter gives, its text, and the "Alle ..." answers held for the rest of one operation.
#include "core/base/messages.h"
#include "core/client/overwritequestion.h"
#include "core/client/replacepolicy.h"
#include "support/recordingpresenter.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Fixed reference time for every modification time below; the cases shift it with addSecs, so only
// the differences between the two files matter.
const QDateTime kNoon(QDate(2026, 12, 14), QTime(12, 0, 0));

// Builds FileFacts in field order, size then time; as the cases use it, a size of -1 or an invalid
// QDateTime stands for a value the server did not give.
FileFacts facts(qint64 size, const QDateTime &modified)
{
    return {size, modified};
}

TEST(OverwriteQuestion, AsksOnlyWhenTheFilesDifferAndDefaultsToKeepingTheNewerOrUnclearOne)
{
    // One row per situation: the file already there, the incoming one, whether the question counts
    // them as different, and the answer Enter should give.
    struct Case
    {
        const char *what;
        FileFacts existing;
        FileFacts incoming;
        bool differs;
        ReplaceAnswer enter;
    };
    // Worked through: in the first row the times are 40 seconds apart but in the same minute and
    // the sizes match, so nothing differs; in the third the incoming file is 60 seconds newer, so
    // Enter replaces; a missing time or size leaves "newer" unknown, so Enter skips.
    const Case cases[] = {
        {"same size, same minute (listings give no seconds)", facts(10, kNoon.addSecs(40)), facts(10, kNoon), false,
         ReplaceAnswer::Skip},
        {"the file there is newer", facts(10, kNoon.addSecs(3600)), facts(12, kNoon), true, ReplaceAnswer::Skip},
        {"the incoming file is newer", facts(10, kNoon), facts(10, kNoon.addSecs(60)), true, ReplaceAnswer::Replace},
        {"same minute, other size: which is newer cannot be told", facts(10, kNoon), facts(11, kNoon), true,
         ReplaceAnswer::Skip},
        {"the server gave no time", facts(10, kNoon), facts(10, QDateTime()), true, ReplaceAnswer::Skip},
        {"the server gave no size", facts(10, kNoon), facts(-1, kNoon.addSecs(-600)), true, ReplaceAnswer::Skip},
    };
    for (const Case &c : cases) {
        // In a download the existing file is the local one and the incoming one comes from the
        // server.
        const OverwriteQuestion question(TransferDirection::Download, QStringLiteral("a.htm"), c.existing, c.incoming);
        // The row's text goes into the failure message, so a failing case names itself.
        EXPECT_EQ(question.differs(), c.differs) << c.what;
        EXPECT_EQ(question.defaultAnswer(), c.enter) << c.what;
    }
}

TEST(OverwriteQuestion, TextNamesTheFileAndBothSizesAndTimesInGermanForms)
{
    // The local facts are 3000 bytes at seven minutes past noon; the server facts are parsed by
    // fromListing from a listing's time text.
    const FileFacts local = facts(3000, kNoon.addSecs(7 * 60));
    const FileFacts server = FileFacts::fromListing(17, QStringLiteral("13.12.2026-18:40"));
    const QString download =
        OverwriteQuestion(TransferDirection::Download, QStringLiteral("index.htm"), local, server).text();
    // The text opens with the file name; the byte count uses a dot as thousands separator, so 3000
    // is shown as 3.000.
    EXPECT_TRUE(download.startsWith(QStringLiteral("Die Datei index.htm gibt es schon"))) << download.toStdString();
    // A size or a time never breaks across lines of the box.
    EXPECT_TRUE(download.contains(QStringLiteral("\nLokal: 3.000\u00a0Bytes, 14.12.2026\u00a012:07\n")))
        << download.toStdString();
    EXPECT_TRUE(download.contains(QStringLiteral("\nServer: 17\u00a0Bytes, 13.12.2026\u00a018:40\n")))
        << download.toStdString();
    // The local time lies later than the listing time, so for a download the text says the local
    // file is the newer one.
    EXPECT_TRUE(download.contains(QStringLiteral("Die lokale Datei ist neuer.")));

    // An upload replaces the server's file: the same facts, the other way round.
    const QString upload = OverwriteQuestion(TransferDirection::Upload, QStringLiteral("index.htm"), server, local).text();
    // In an upload the text says the file is on the server, yet the local facts still carry
    // "Lokal": the labels follow where a file lies, not which one is the existing one.
    EXPECT_TRUE(upload.startsWith(QStringLiteral("Die Datei index.htm gibt es schon auf dem Server")));
    EXPECT_TRUE(upload.contains(QStringLiteral("\nLokal: 3.000\u00a0Bytes, 14.12.2026\u00a012:07\n")));
    // Here the existing server file is the older one, and the "is newer" sentence is left out; it
    // appears above only where the existing file is newer.
    EXPECT_FALSE(upload.contains(QStringLiteral("ist neuer"))) << "the file on the server is the older one";

    // An invalid time is written as "Zeit unbekannt", and even a size of 1 keeps the plural unit.
    EXPECT_TRUE(OverwriteQuestion(TransferDirection::Download, QStringLiteral("x"), facts(1, QDateTime()), facts(2, kNoon))
                    .text()
                    .contains(QStringLiteral("1\u00a0Bytes, Zeit unbekannt")));
    // A listing time not in the day.month.year-hour:minute form gives an invalid time rather than
    // a guess.
    EXPECT_FALSE(FileFacts::fromListing(5, QStringLiteral("Mar 3 2020")).modified.isValid());
}

TEST(ReplacePolicy, EachAnswerDecidesItsFileAndTheAllAnswersTheRestOfTheOperation)
{
    // Existing 10 bytes at noon, incoming 20 bytes an hour older: they differ, and Enter would
    // skip.
    const OverwriteQuestion different(TransferDirection::Download, QStringLiteral("a.htm"), facts(10, kNoon),
                                      facts(20, kNoon.addSecs(-3600)));
    // Same size and same time, so this pair never needs a question.
    const OverwriteQuestion identical(TransferDirection::Download, QStringLiteral("b.htm"), facts(10, kNoon),
                                      facts(10, kNoon));
    // The answers are queued in the presenter in order; replaced holds the expected result for
    // each of the three different files; questions counts the boxes shown.
    struct Case
    {
        const char *what;
        QList<ReplaceAnswer> answers;
        QList<bool> replaced; // of three different files in a row
        int questions;
    };
    // Worked: with Skip then ReplaceAll, the first file asks and is skipped, the second asks and
    // is replaced, and the third is replaced without a box, so two questions.
    const Case cases[] = {
        {"Ersetzen, Überspringen, Ersetzen",
         {ReplaceAnswer::Replace, ReplaceAnswer::Skip, ReplaceAnswer::Replace}, {true, false, true}, 3},
        {"Überspringen, then Alle ersetzen", {ReplaceAnswer::Skip, ReplaceAnswer::ReplaceAll}, {false, true, true}, 2},
        {"Alle ersetzen at once", {ReplaceAnswer::ReplaceAll}, {true, true, true}, 1},
        {"Ersetzen, then Alle überspringen", {ReplaceAnswer::Replace, ReplaceAnswer::SkipAll}, {true, false, false}, 2},
    };
    for (const Case &c : cases) {
        test::RecordingPresenter presenter;
        Messages messages(presenter);
        // Each answer is queued as the int value of ReplaceAnswer, so the presenter's results map
        // straight back onto the enum.
        for (ReplaceAnswer answer : c.answers)
            presenter.answerNext(int(answer));
        // A fresh policy per case, because an "all" answer stays in the policy for the rest of its
        // life.
        ReplacePolicy policy(&messages);
        QList<bool> replaced;
        for (int file = 0; file < 3; ++file) {
            replaced.append(policy.mayReplace(different));
            // Checking the identical pair between the different files shows it asks nothing, uses
            // up no queued answer and does not end an "all" answer.
            EXPECT_TRUE(policy.mayReplace(identical)) << c.what << ": an identical file goes without a question";
        }
        EXPECT_EQ(replaced, c.replaced) << c.what;
        EXPECT_EQ(presenter.shown().size(), c.questions) << c.what;
        // The Enter default offered with the first box is Skip, because the local file there is
        // the newer one.
        EXPECT_EQ(presenter.enterAnswers().value(0), int(ReplaceAnswer::Skip)) << c.what << ": the local file is newer";
    }

    // Without anyone to ask (the command line), every file is replaced.
    ReplacePolicy unattended;
    // Built without Messages, the policy replaces each file and never asks.
    EXPECT_TRUE(unattended.mayReplace(different));
    EXPECT_FALSE(unattended.asks());
}

} // namespace
