/*
 * Tests MessageBoxDialog directly: caption, order and size of its buttons, text wrapping, which
 * button Enter and Escape choose, answer lists of its own, the help button, auto-closing, copying
 * with Ctrl+C and the sound for each kind. Box builds a shown warning dialog from button flags, a
 * countdown in seconds and a second length, finds buttons by their object name, and sends key
 * presses where a real key would go. Results are read from result() once the dialog is hidden.
 */
#include "gui/widgets/messageboxdialog.h"

#include "gui/widgets/defaultfiles.h"
#include "gui/widgets/dialogmessagepresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace loftwing {
namespace {

using B = MessageButton;
using namespace std::chrono_literals;

struct Box
{
    // secondLength shortens each countdown second for tests, as EmptyBoxClosesItselfWithOk does
    // with 5 ms.
    explicit Box(MessageButtons buttons, int seconds = 0,
                 std::chrono::milliseconds secondLength = 1s,
                 const QString &text = QStringLiteral("Die Datei fehlt."))
        : dialog(nullptr, QStringLiteral("Loftwing"), text, MessageKind::Warning, buttons, seconds,
                 secondLength)
    {
        dialog.show();
    }

    QPushButton *button(const char *caption)
    {
        // Buttons carry the object name "button_" plus their caption, for example "button_Nein".
        return dialog.findChild<QPushButton *>(QStringLiteral("button_") + QString::fromUtf8(caption));
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // Keys go to the focused widget as a real key press would, and to the dialog itself when
        // nothing has focus.
        QWidget *target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        QApplication::sendEvent(target, &event);
    }

    MessageBoxDialog dialog;
};

TEST(MessageBoxDialog, ShowsCaptionAndButtonsInOrder)
{
    Box box(B::Help | B::Cancel | B::No | B::Yes | B::YesToAll);
    EXPECT_EQ(box.dialog.windowTitle(), QStringLiteral("Loftwing  :    Warnung !"));
    // The title bar offers no close button.
    EXPECT_FALSE(box.dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));

    QList<QPushButton *> buttons = box.dialog.findChildren<QPushButton *>();
    // Sorting by x gives left-to-right order whatever order findChildren returns.
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    QStringList captions;
    for (QPushButton *button : buttons)
        captions << button->text();
    // The order on screen is fixed by the dialog, not by the order of the flags passed in.
    EXPECT_EQ(captions, QStringList({"Ja", "Nein", "Abbrechen", QStringLiteral("Ja für alle"), "Hilfe"}));

    const QFontMetrics metrics = box.dialog.fontMetrics();
    // Buttons are 12.5 average character widths wide and 1.75 line heights high.
    EXPECT_EQ(buttons[0]->width(), qRound(12.5 * metrics.averageCharWidth()));
    EXPECT_EQ(buttons[0]->height(), qRound(1.75 * metrics.height()));
    // geometry().right() is x + width - 1, so the extra - 1 counts only the empty pixels between:
    // a right edge at 99 and a next x of 104 give 104 - 99 - 1 = 4.
    EXPECT_EQ(buttons[1]->x() - buttons[0]->geometry().right() - 1, 4);
}

TEST(MessageBoxDialog, WrapsLongMessagesToAShareOfTheScreen)
{
    // Replacing each of 40 spaces with "Wort " gives 40 words, 200 characters.
    Box box(B::Ok, 0, 1s, QString(40, QLatin1Char(' ')).replace(QLatin1Char(' '), "Wort "));
    const auto *message = box.dialog.findChild<QLabel *>(QStringLiteral("message"));
    ASSERT_NE(message, nullptr);
    // The label stays within 3/16 of the primary screen width, for example 360 pixels on a 1920
    // pixel screen.
    EXPECT_LE(message->width(), QGuiApplication::primaryScreen()->geometry().width() * 3 / 16);
    // Taller than two lines, so the text has wrapped.
    EXPECT_GT(message->height(), message->fontMetrics().height() * 2);
}

TEST(MessageBoxDialog, NoIsTheFocusedDefaultOfYesNo)
{
    Box box(B::Yes | B::No);
    QPushButton *no = box.button("Nein");
    ASSERT_NE(no, nullptr);
    // For Yes and No, No is both the default and the focused button.
    EXPECT_TRUE(no->isDefault());
    EXPECT_EQ(box.dialog.focusWidget(), no);
    EXPECT_FALSE(box.button("Ja")->isDefault());
}

TEST(MessageBoxDialog, ReturnPressesTheDefaultButton)
{
    Box box(B::Ok | B::Cancel);
    box.press(Qt::Key_Return);
    EXPECT_FALSE(box.dialog.isVisible());
    // With Ok and Cancel, Return answers Ok.
    EXPECT_EQ(box.dialog.result(), MessageResult::Ok);
}

TEST(MessageBoxDialog, AQuestionCanLetEnterAnswerYes)
{
    // "Sollen die Änderungen übernommen werden ?": Enter must not throw the changes away.
    Box box(B::Yes | B::No);
    // setEnterButton moves the default from No to Yes.
    box.dialog.setEnterButton(B::Yes);
    EXPECT_TRUE(box.button("Ja")->isDefault());
    EXPECT_FALSE(box.button("Nein")->isDefault());
    box.press(Qt::Key_Return);
    EXPECT_EQ(box.dialog.result(), MessageResult::Yes);
}

TEST(MessageBoxDialog, EscapeAnswersWithTheEscapeResult)
{
    // Escape answers Cancel when there is one, No for a bare Yes/No box, and Ok for Abort, Retry
    // and Ignore.
    const struct
    {
        MessageButtons buttons;
        int expected;
    } cases[] = {
        {B::Yes | B::No | B::Cancel, MessageResult::Cancel},
        {B::Yes | B::No, MessageResult::No},
        {B::Abort | B::Retry | B::Ignore, MessageResult::Ok},
    };
    for (const auto &c : cases) {
        Box box(c.buttons);
        box.press(Qt::Key_Escape);
        EXPECT_FALSE(box.dialog.isVisible());
        // The button flags are printed to tell the failing case apart.
        EXPECT_EQ(box.dialog.result(), c.expected) << c.buttons.toInt();
    }
}

TEST(MessageBoxDialog, AnswersOfItsOwnGiveTheirIndexWithEnterAndEscapeAsAsked)
{
    // "Ersetzen" is answer 0, the number a box of buttons gives Help: it must close the box.
    const QStringList answers{QStringLiteral("Ersetzen"), QStringLiteral("Überspringen"),
                              QStringLiteral("Alle ersetzen"), QStringLiteral("Alle überspringen")};
    const struct
    {
        const char *what;
        int enter;
        // Zero means a click on the first answer instead of a key press.
        int key;      // pressed, or 0 for a click on "Ersetzen"
        int expected;
    } cases[] = {
        {"a click on the first answer", 1, 0, 0},
        {"Enter on the given answer", 1, Qt::Key_Return, 1},
        {"Enter on another", 0, Qt::Key_Return, 0},
        {"Escape", 0, Qt::Key_Escape, 1},
    };
    for (const auto &c : cases) {
        MessageBoxDialog dialog(nullptr, QStringLiteral("Loftwing"), QStringLiteral("Die Datei a gibt es schon."),
                                MessageKind::Confirmation, answers, c.enter, 1);
        dialog.show();
        auto *longest = dialog.findChild<QPushButton *>(QStringLiteral("button_Alle überspringen"));
        ASSERT_NE(longest, nullptr) << c.what;
        // The longest answer's button is at least as wide as its text.
        EXPECT_GE(longest->width(), longest->fontMetrics().horizontalAdvance(longest->text())) << c.what;
        if (c.key == 0) {
            dialog.findChild<QPushButton *>(QStringLiteral("button_Ersetzen"))->click();
        } else {
            QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier);
            QApplication::sendEvent(dialog.focusWidget() ? dialog.focusWidget() : &dialog, &event);
        }
        EXPECT_FALSE(dialog.isVisible()) << c.what;
        EXPECT_EQ(dialog.result(), c.expected) << c.what;
        // These boxes have no countdown.
        EXPECT_EQ(dialog.autoCloseSeconds(), 0) << c.what;
    }
}

TEST(MessageBoxDialog, HelpLeavesTheBoxOpen)
{
    Box box(B::Ok | B::Help);
    // Help leaves the box open, so Ok can still answer it.
    box.button("Hilfe")->click();
    EXPECT_TRUE(box.dialog.isVisible());
    box.button("ok")->click();
    EXPECT_FALSE(box.dialog.isVisible());
    EXPECT_EQ(box.dialog.result(), MessageResult::Ok);
}

TEST(MessageBoxDialog, EmptyBoxClosesItselfWithOk)
{
    // A box without buttons starts a ten-second countdown; with 5 ms seconds it should end in
    // about 50 ms.
    Box box({}, 0, 5ms);
    EXPECT_EQ(box.dialog.autoCloseSeconds(), 10);
    EXPECT_TRUE(box.dialog.findChildren<QPushButton *>().isEmpty());

    QEventLoop loop;
    QObject::connect(&box.dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    // A guard so the loop ends after 5000 ms even if the box never finishes.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(box.dialog.isVisible());
    EXPECT_EQ(box.dialog.result(), MessageResult::Ok);
}

TEST(MessageBoxDialog, TimeoutEndsATimedBoxWithOk)
{
    Box box(B::Yes | B::No, 3);
    EXPECT_EQ(box.dialog.autoCloseSeconds(), 3);
    // closeByTimeout stands for the countdown running out, without waiting three seconds; a Yes/No
    // box then answers Ok.
    box.dialog.closeByTimeout();
    EXPECT_FALSE(box.dialog.isVisible());
    EXPECT_EQ(box.dialog.result(), MessageResult::Ok);
}

TEST(MessageBoxDialog, CtrlCCopiesTheBoxAsText)
{
    Box box(B::Yes | B::No);
    QGuiApplication::clipboard()->clear();
    // Ctrl+C puts title, text and buttons on the clipboard in messagebox::clipboardText's format
    // and leaves the box open.
    box.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              messagebox::clipboardText(QStringLiteral("Loftwing  :    Warnung !"),
                                        QStringLiteral("Die Datei fehlt."), B::Yes | B::No));
    EXPECT_TRUE(box.dialog.isVisible());
}

TEST(MessageBoxDialog, EachKindOpensWithItsOwnSound)
{
    QTemporaryDir programFolder;
    installDefaultFiles(programFolder.path()); // registers the program's resources
    QSet<QString> files;
    for (MessageKind kind : {MessageKind::Information, MessageKind::Confirmation, MessageKind::Warning, MessageKind::Error}) {
        const QString file = boxSoundFile(kind);
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        files.insert(file);
    }
    // Four different files, one for each kind.
    EXPECT_EQ(files.size(), 4) << "one sound per kind";

    struct RecordingPlayer : SoundPlayer
    {
        // Records the file instead of playing it.
        void play(const QString &file) override { played.append(file); }
        QStringList played;
    } player;
    DialogMessagePresenter presenter(nullptr);
    presenter.setSoundPlayer(&player);
    presenter.showMessageBox(QStringLiteral("Gesendet"), MessageKind::Information, {}, 1);
    // Showing an information box plays its kind's sound exactly once.
    EXPECT_EQ(player.played, QStringList{boxSoundFile(MessageKind::Information)});
}

} // namespace
} // namespace loftwing
