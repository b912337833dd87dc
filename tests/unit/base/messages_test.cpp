/*
 * Checks the message box rules, the Messages front end and the presenter that runs boxes
 * unattended. The messagebox functions give captions, the display order of buttons and their
 * numeric results, the default button, the escape result, the auto-close time and the clipboard
 * text. Messages turns each show or ask call into one showMessageBox call on a MessagePresenter;
 * ScriptedPresenter records those calls and answers with a fixed result. UnattendedPresenter wraps
 * another presenter and a LogSink. While a Scope on it is alive, boxes are logged, shown with a
 * time limit and given a safe answer, and text prompts are refused.
 */
#include "core/base/logsink.h"
#include "core/base/messages.h"
#include "core/base/unattendedpresenter.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace loftwing {
namespace {

using B = MessageButton;

TEST(MessageBoxRules, KindCaptions)
{
    EXPECT_EQ(messagebox::kindCaption(MessageKind::Warning), QStringLiteral("Warnung !"));
    EXPECT_EQ(messagebox::kindCaption(MessageKind::Error), QStringLiteral("Fehler !"));
    EXPECT_EQ(messagebox::kindCaption(MessageKind::Information), QStringLiteral("Information"));
    EXPECT_EQ(messagebox::kindCaption(MessageKind::Confirmation),
              QStringLiteral("Bitte bestätigen Sie"));
    EXPECT_EQ(messagebox::kindCaption(MessageKind::Other), QStringLiteral("Wichtiger Hinweis!"));
}

TEST(MessageBoxRules, BoxCaptionJoinsTitleAndKind)
{
    EXPECT_EQ(messagebox::boxCaption(QStringLiteral("Loftwing"), MessageKind::Error),
              QStringLiteral("Loftwing  :    Fehler !"));
}

TEST(MessageBoxRules, AllButtonsInDisplayOrderWithCaptionsAndResults)
{
    // Every button is given, listed in an order unlike the display order, so the loop checks the
    // order and each caption and result at once.
    const MessageButtons all = B::Help | B::YesToAll | B::NoToAll | B::All | B::Ignore | B::Retry
        | B::Abort | B::Cancel | B::Ok | B::No | B::Yes;

    QStringList captions;
    QList<int> results;
    for (MessageButton button : messagebox::orderedButtons(all)) {
        captions << messagebox::buttonCaption(button);
        results << messagebox::buttonResult(button);
    }
    EXPECT_EQ(captions,
              QStringList({"Ja", "Nein", "ok", "Abbrechen", "Abbruch", "Wiederholen", "Ignorieren",
                           "Alle", "Nicht alle", QStringLiteral("Ja für alle"), "Hilfe"}));
    // Each result pairs with the caption at the same index: Ja gives 6, ok gives 1, and Hilfe,
    // shown last, gives 0.
    EXPECT_EQ(results, QList<int>({6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0}));
}

TEST(MessageBoxRules, OrderedButtonsKeepsOnlyTheSet)
{
    // Yes comes before Cancel because of the display order, not the order in which the flags were
    // combined.
    EXPECT_EQ(messagebox::orderedButtons(B::Cancel | B::Yes), QList<MessageButton>({B::Yes, B::Cancel}));
    EXPECT_TRUE(messagebox::orderedButtons({}).isEmpty());
}

// One row of the parameterised test: a button set and a requested time limit, with the default
// button, escape result and auto-close time expected for them.
struct ButtonSetCase
{
    const char *name;
    MessageButtons buttons;
    int seconds;
    MessageButton defaultButton;
    // The result returned when the box is left with escape.
    int escapeResult;
    int autoCloseSeconds;
};

class MessageBoxButtonSet : public testing::TestWithParam<ButtonSetCase>
{
};

TEST_P(MessageBoxButtonSet, DefaultEscapeAndAutoClose)
{
    const ButtonSetCase &c = GetParam();
    EXPECT_EQ(messagebox::defaultButton(c.buttons), c.defaultButton);
    EXPECT_EQ(messagebox::escapeResult(c.buttons), c.escapeResult);
    EXPECT_EQ(messagebox::autoCloseSeconds(c.buttons, c.seconds), c.autoCloseSeconds);
}

// The rows pin down these rules. The default button is No when present, else Ok, else Yes, else
// Retry. Escape gives Cancel when present, else No, else Ok. A set with no buttons closes after
// the given seconds when positive and after 10 otherwise. A set with buttons keeps a positive time
// and gets 0 for anything else, so HelpOnly with -3 gets 0.
INSTANTIATE_TEST_SUITE_P(
    Sets, MessageBoxButtonSet,
    testing::Values(
        ButtonSetCase{"YesNo", B::Yes | B::No, 0, B::No, MessageResult::No, 0},
        ButtonSetCase{"YesNoCancel", B::Yes | B::No | B::Cancel, 0, B::No, MessageResult::Cancel, 0},
        ButtonSetCase{"OkCancel", B::Ok | B::Cancel, 0, B::Ok, MessageResult::Cancel, 0},
        ButtonSetCase{"OkTimed", MessageButtons(B::Ok), 5, B::Ok, MessageResult::Ok, 5},
        ButtonSetCase{"YesAlone", MessageButtons(B::Yes), 0, B::Yes, MessageResult::Ok, 0},
        ButtonSetCase{"YesYesToAll", B::Yes | B::YesToAll, 0, B::Yes, MessageResult::Ok, 0},
        ButtonSetCase{"AbortRetryIgnore", B::Abort | B::Retry | B::Ignore, 0, B::Retry,
                      MessageResult::Ok, 0},
        ButtonSetCase{"HelpOnly", MessageButtons(B::Help), -3, B::Retry, MessageResult::Ok, 0},
        ButtonSetCase{"EmptyUntimed", MessageButtons(), 0, B::Retry, MessageResult::Ok, 10},
        ButtonSetCase{"EmptyNegative", MessageButtons(), -1, B::Retry, MessageResult::Ok, 10},
        ButtonSetCase{"EmptyTimed", MessageButtons(), 3, B::Retry, MessageResult::Ok, 3}),
    [](const testing::TestParamInfo<ButtonSetCase> &info) { return std::string(info.param.name); });

TEST(MessageBoxRules, ClipboardTextFramesEachPart)
{
    // Each part is followed by CRLF and framed by this rule. Each button caption is followed by
    // three blanks, and an empty set leaves an empty line between two rules.
    const QString rule = QStringLiteral("---------------------------\r\n");
    EXPECT_EQ(messagebox::clipboardText(QStringLiteral("Loftwing  :    Warnung !"),
                                        QStringLiteral("Datei fehlt"), B::Yes | B::No | B::Help),
              rule + "Loftwing  :    Warnung !\r\n" + rule + "Datei fehlt\r\n" + rule
                  + "Ja   Nein   Hilfe   \r\n" + rule);
    EXPECT_EQ(messagebox::clipboardText("T", "M", {}), rule + "T\r\n" + rule + "M\r\n" + rule + "\r\n" + rule);
}

// Answers every box with a fixed result and remembers what it was asked to show.
class ScriptedPresenter : public MessagePresenter
{
public:
    // One recorded showMessageBox call, kept so tests can check exactly what Messages asked for.
    struct Call
    {
        QString text;
        MessageKind kind;
        MessageButtons buttons;
        int seconds;
    };

    explicit ScriptedPresenter(int answer)
        : m_answer(answer)
    {
    }

    int showMessageBox(const QString &text, MessageKind kind, MessageButtons buttons,
                       int seconds) override
    {
        // Every call is recorded in order before the fixed answer is returned.
        calls.append({text, kind, buttons, seconds});
        return m_answer;
    }

    QList<Call> calls;

private:
    int m_answer;
};

TEST(Messages, ShowInformationShowsInformationWithOk)
{
    ScriptedPresenter presenter(MessageResult::Ok);
    // The seconds given to showInformation reach the presenter unchanged.
    Messages(presenter).showInformation(QStringLiteral("Fertig"), 4);
    ASSERT_EQ(presenter.calls.size(), 1);
    EXPECT_EQ(presenter.calls[0].text, QStringLiteral("Fertig"));
    EXPECT_EQ(presenter.calls[0].kind, MessageKind::Information);
    EXPECT_EQ(presenter.calls[0].buttons, MessageButtons(B::Ok));
    EXPECT_EQ(presenter.calls[0].seconds, 4);
}

TEST(Messages, ShowWarningShowsAWarningWithOk)
{
    ScriptedPresenter presenter(MessageResult::Ok);
    Messages(presenter).showWarning(QStringLiteral("Kaputt"));
    ASSERT_EQ(presenter.calls.size(), 1);
    EXPECT_EQ(presenter.calls[0].kind, MessageKind::Warning);
    EXPECT_EQ(presenter.calls[0].buttons, MessageButtons(B::Ok));
    // showWarning without seconds passes 0, that is, no time limit.
    EXPECT_EQ(presenter.calls[0].seconds, 0);
}

TEST(Messages, ShowBoxPassesThroughWithoutTimeLimit)
{
    ScriptedPresenter presenter(MessageResult::Retry);
    EXPECT_EQ(Messages(presenter).showBox("x", MessageKind::Error, B::Retry | B::Cancel),
              MessageResult::Retry);
    ASSERT_EQ(presenter.calls.size(), 1);
    EXPECT_EQ(presenter.calls[0].kind, MessageKind::Error);
    EXPECT_EQ(presenter.calls[0].buttons, B::Retry | B::Cancel);
    EXPECT_EQ(presenter.calls[0].seconds, 0);
}

TEST(Messages, AskToStopAsksToContinueAndBreaksOnNo)
{
    ScriptedPresenter no(MessageResult::No);
    // askToStop asks whether to go on, with the question appended after a newline, and returns
    // true, meaning stop, when the answer is No.
    EXPECT_TRUE(Messages(no).askToStop(QStringLiteral("Verbindung verloren")));
    ASSERT_EQ(no.calls.size(), 1);
    EXPECT_EQ(no.calls[0].text, QStringLiteral("Verbindung verloren\n trotzdem weiter machen ?"));
    EXPECT_EQ(no.calls[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(no.calls[0].buttons, B::Yes | B::No);

    ScriptedPresenter yes(MessageResult::Yes);
    EXPECT_FALSE(Messages(yes).askToStop("x"));
}

TEST(Messages, ConfirmDeletionWarnsAboutDeletionAndGoesOnOnYes)
{
    ScriptedPresenter yes(MessageResult::Yes);
    // confirmDeletion puts a fixed warning and a blank line before the given text, and returns
    // true only for Yes.
    EXPECT_TRUE(Messages(yes).confirmDeletion(QStringLiteral("3 Dateien")));
    ASSERT_EQ(yes.calls.size(), 1);
    EXPECT_EQ(yes.calls[0].text,
              QStringLiteral("Gelöschte Dateien/Ordner können nicht wieder hergestellt werden\n\n3 Dateien"));
    EXPECT_EQ(yes.calls[0].kind, MessageKind::Warning);
    EXPECT_EQ(yes.calls[0].buttons, B::Yes | B::No);

    ScriptedPresenter no(MessageResult::No);
    EXPECT_FALSE(Messages(no).confirmDeletion("x"));
}

// A LogSink that keeps every logged line so the log can be compared exactly.
struct CollectingLog : LogSink
{
    void writeToLog(const QString &message) override { lines.append(message); }
    QStringList lines;
};

TEST(UnattendedPresenter, WhileUnattendedEveryBoxIsLoggedAndClosesItselfWithTheSafeAnswer)
{
    struct Case
    {
        const char *name;
        MessageButtons buttons;
        int seconds;
        int boxResult;         // what the box returned (OK when it closed itself)
        int expectedSeconds;   // the limit the box was shown with
        int expectedResult;
    };
    // Unattended, an untimed box gets 10 seconds and a shorter request keeps its own. A box that
    // closed itself returns Ok, which becomes the safe answer: No when the set has No, otherwise
    // Ok. A Yes from a person passes through.
    const Case cases[] = {
        {"information untimed", B::Ok, 0, MessageResult::Ok, 10, MessageResult::Ok},
        {"information timed shorter", B::Ok, 4, MessageResult::Ok, 4, MessageResult::Ok},
        {"question closed itself", B::Yes | B::No, 0, MessageResult::Ok, 10, MessageResult::No},
        {"question answered by a person", B::Yes | B::No, 0, MessageResult::Yes, 10, MessageResult::Yes},
        {"yes no cancel closed itself", B::Yes | B::No | B::Cancel, 0, MessageResult::Ok, 10, MessageResult::No},
        {"ok cancel closed itself", B::Ok | B::Cancel, 0, MessageResult::Ok, 10, MessageResult::Ok},
    };
    for (const Case &c : cases) {
        ScriptedPresenter boxes(c.boxResult);
        CollectingLog log;
        UnattendedPresenter presenter(boxes, log);
        // The Scope makes the presenter unattended for its lifetime only; outside it, boxes pass
        // unchanged, as the next test shows.
        const UnattendedPresenter::Scope unattended(presenter);
        EXPECT_EQ(presenter.showMessageBox(QStringLiteral("Zeile 1\nZeile 2"), MessageKind::Warning, c.buttons, c.seconds),
                  c.expectedResult)
            << c.name;
        ASSERT_EQ(boxes.calls.size(), 1) << c.name;
        EXPECT_EQ(boxes.calls[0].seconds, c.expectedSeconds) << c.name;
        // The log line starts with "! " and joins the text's lines with a blank.
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("! Zeile 1 Zeile 2")}) << c.name;
    }
}

TEST(UnattendedPresenter, AttendedBoxesAndPromptsPassUnchanged)
{
    ScriptedPresenter boxes(MessageResult::Yes);
    CollectingLog log;
    UnattendedPresenter presenter(boxes, log);
    EXPECT_EQ(presenter.showMessageBox(QStringLiteral("Frage"), MessageKind::Confirmation, B::Yes | B::No, 0),
              MessageResult::Yes);
    // Outside a Scope the requested 0 seconds reach the inner presenter, so the box waits for a
    // person.
    EXPECT_EQ(boxes.calls[0].seconds, 0);

    // Stands for a person who always types an answer, so a refusal below can only come from the
    // unattended wrapper.
    struct AnsweringPrompt : TextPrompt
    {
        bool askText(const QString &, const QString &, bool, QString &text) override
        {
            text = QStringLiteral("geheim");
            return true;
        }
    } person;
    UnattendedTextPrompt prompt(person, presenter, log);
    QString entry;
    EXPECT_TRUE(prompt.askText(QStringLiteral("Password für Server"), QStringLiteral("?"), true, entry));
    {
        const UnattendedPresenter::Scope unattended(presenter);
        entry.clear();
        // Inside the Scope the person is never asked: askText fails, leaves the entry empty and
        // logs the first argument with a note.
        EXPECT_FALSE(prompt.askText(QStringLiteral("Password für Server"), QStringLiteral("?"), true, entry));
        EXPECT_TRUE(entry.isEmpty());
    }
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("! Password für Server: im automatischen Lauf fragt niemand, abgebrochen")});
}

TEST(UnattendedPresenter, AQuestionWithAnswersOfItsOwnReachesAPersonOrTakesItsEnterAnswerUnattended)
{
    // Records what reaches a person through showAnswers and always picks 3, so any other result
    // shows the call was answered without it.
    struct AnsweringBoxes : ScriptedPresenter
    {
        AnsweringBoxes() : ScriptedPresenter(MessageResult::Ok) {}
        int showAnswers(const QString &text, MessageKind, const QStringList &, int, int) override
        {
            asked.append(text);
            return 3;
        }
        QStringList asked;
    } boxes;
    CollectingLog log;
    UnattendedPresenter presenter(boxes, log);
    const QStringList answers{QStringLiteral("Ersetzen"), QStringLiteral("Überspringen")};
    // Attended, the inner presenter's pick comes back and nothing is logged.
    EXPECT_EQ(presenter.showAnswers(QStringLiteral("Die Datei a gibt es schon"), MessageKind::Confirmation, answers, 1, 1), 3);
    EXPECT_TRUE(log.lines.isEmpty());
    {
        const UnattendedPresenter::Scope unattended(presenter);
        // Unattended, the call returns 1 without asking anyone, and the log names the answer at
        // that index in the list.
        EXPECT_EQ(presenter.showAnswers(QStringLiteral("Die Datei b\ngibt es schon"), MessageKind::Confirmation, answers,
                                        1, 1),
                  1);
    }
    EXPECT_EQ(boxes.asked, QStringList{QStringLiteral("Die Datei a gibt es schon")}) << "no box waits unattended";
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("! Die Datei b gibt es schon -> Überspringen")});
}

} // namespace
} // namespace loftwing
