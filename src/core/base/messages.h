#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

namespace loftwing {

enum class MessageKind { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Other = 4 };

// The buttons of a message box; a set of them is shown left to right in the order of this enum.
enum class MessageButton : quint16 {
    Yes = 1 << 0,
    No = 1 << 1,
    Ok = 1 << 2,
    Cancel = 1 << 3,
    Abort = 1 << 4,
    Retry = 1 << 5,
    Ignore = 1 << 6,
    All = 1 << 7,
    NoToAll = 1 << 8,
    YesToAll = 1 << 9,
    Help = 1 << 10,
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

// What a message box returns: the number of the button that closed it.
namespace MessageResult {
inline constexpr int Help = 0;
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
inline constexpr int All = 8;
inline constexpr int NoToAll = 9;
inline constexpr int YesToAll = 10;
} // namespace MessageResult

// The rules of the program's message box, free of any window.
namespace messagebox {

// "Warnung !", "Fehler !", "Information", "Bitte bestätigen Sie", "Wichtiger Hinweis!".
QString kindCaption(MessageKind kind);
// The application title + "  :    " + the kind's caption.
QString boxCaption(const QString &applicationTitle, MessageKind kind);
// "Ja", "Nein", "ok", "Abbrechen", "Abbruch", "Wiederholen", "Ignorieren", "Alle", "Nicht alle",
// "Ja für alle", "Hilfe".
QString buttonCaption(MessageButton button);
int buttonResult(MessageButton button);
// The buttons of the set in display order.
QList<MessageButton> orderedButtons(MessageButtons buttons);
// No if present, else OK, else Yes, else Retry (which is then the default even if absent, and
// so no button is the default).
MessageButton defaultButton(MessageButtons buttons);
// The result of the Escape key: Cancel if present, else No if present, else OK.
int escapeResult(MessageButtons buttons);
// The seconds after which the box closes itself with result OK; 0 means never. An empty button
// set with less than one second becomes 10 seconds.
int autoCloseSeconds(MessageButtons buttons, int seconds);
// The box as plain text for the clipboard: rule, caption, rule, message, rule, button captions
// (each followed by three blanks, "&" removed), rule; every part followed by CR LF.
QString clipboardText(const QString &caption, const QString &message, MessageButtons buttons);
// The same for a box with answers of its own, their captions in display order.
QString answersClipboardText(const QString &caption, const QString &message, const QStringList &answers);

} // namespace messagebox

// Shows a message box and returns its result. The window program shows its dialog; the
// command-line program and the tests answer without a window.
class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    virtual int showMessageBox(const QString &text, MessageKind kind, MessageButtons buttons,
                               int seconds) = 0;
    // A question whose answer on Enter is enterButton rather than the set's usual default. Where
    // nobody presses keys (the command line) it is the same box.
    virtual int showChoice(const QString &text, MessageKind kind, MessageButtons buttons, MessageButton enterButton)
    {
        Q_UNUSED(enterButton);
        return showMessageBox(text, kind, buttons, 0);
    }
    // A question with answers of its own: their captions in display order, the index of the one
    // Enter gives and of the one Escape gives. Returns the index of the answer chosen. Where
    // nobody can answer, the answer is enterAnswer.
    virtual int showAnswers(const QString &text, MessageKind kind, const QStringList &answers, int enterAnswer,
                            int escapeAnswer)
    {
        Q_UNUSED(text);
        Q_UNUSED(kind);
        Q_UNUSED(answers);
        Q_UNUSED(escapeAnswer);
        return enterAnswer;
    }
};

// The message wrappers the program logic calls.
class Messages
{
public:
    explicit Messages(MessagePresenter &presenter);

    // Information with OK.
    void showInformation(const QString &text, int seconds = 0);
    // Warning ("Warnung !") with OK.
    void showWarning(const QString &text, int seconds = 0);
    // Any box without a time limit (unless the set is empty); returns its result.
    int showBox(const QString &text, MessageKind kind, MessageButtons buttons);
    // The same with the button Enter answers (Yes where No would lose the user's work).
    int showBox(const QString &text, MessageKind kind, MessageButtons buttons, MessageButton enterButton);
    // A question with answers of its own (MessagePresenter::showAnswers); the index of the answer.
    int showAnswers(const QString &text, MessageKind kind, const QStringList &answers, int enterAnswer,
                    int escapeAnswer);
    // Confirmation with Yes and No of text + "\n trotzdem weiter machen ?"; true when the answer
    // is No.
    bool askToStop(const QString &text);
    // Warning with Yes and No of a warning that deleted files cannot be restored + text; true
    // when the answer is Yes.
    bool confirmDeletion(const QString &text);

private:
    MessagePresenter &m_presenter;
};

} // namespace loftwing
