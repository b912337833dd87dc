/*
 * The messagebox functions derive everything a message box needs from one button table: captions,
 * display order, default and escape results, auto-close time and the text copied to the clipboard.
 * Messages shows nothing itself. Each of its methods builds the text and passes it, with kind and
 * buttons, to the MessagePresenter it refers to, and returns the presenter's result.
 */
#include "core/base/messages.h"

#include <array>

namespace loftwing {

namespace messagebox {

namespace {

struct ButtonInfo
{
    MessageButton button;
    const char16_t *caption;
    int result;
};

// Display order, captions and results of all buttons.
constexpr std::array<ButtonInfo, 11> kButtons{{
    {MessageButton::Yes, u"Ja", MessageResult::Yes},
    {MessageButton::No, u"Nein", MessageResult::No},
    {MessageButton::Ok, u"ok", MessageResult::Ok},
    {MessageButton::Cancel, u"Abbrechen", MessageResult::Cancel},
    {MessageButton::Abort, u"Abbruch", MessageResult::Abort},
    {MessageButton::Retry, u"Wiederholen", MessageResult::Retry},
    {MessageButton::Ignore, u"Ignorieren", MessageResult::Ignore},
    {MessageButton::All, u"Alle", MessageResult::All},
    {MessageButton::NoToAll, u"Nicht alle", MessageResult::NoToAll},
    {MessageButton::YesToAll, u"Ja für alle", MessageResult::YesToAll},
    {MessageButton::Help, u"Hilfe", MessageResult::Help},
}};

const ButtonInfo *findButton(MessageButton button)
{
    // This is a linear search of the table. A value with no entry gives null, which the callers
    // turn into an empty caption or the Help result.
    for (const ButtonInfo &info : kButtons) {
        if (info.button == button)
            return &info;
    }
    return nullptr;
}

// The rule line that frames each part of the clipboard text.
constexpr int kRuleLength = 27;

} // namespace

QString kindCaption(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QStringLiteral("Warnung !");
    case MessageKind::Error:
        return QStringLiteral("Fehler !");
    case MessageKind::Information:
        return QStringLiteral("Information");
    case MessageKind::Confirmation:
        return QStringLiteral("Bitte bestätigen Sie");
    case MessageKind::Other:
        break;
    }
    return QStringLiteral("Wichtiger Hinweis!");
}

QString boxCaption(const QString &applicationTitle, MessageKind kind)
{
    // Example: application title T and kind Error give "T  :    Fehler !".
    return applicationTitle + QStringLiteral("  :    ") + kindCaption(kind);
}

QString buttonCaption(MessageButton button)
{
    const ButtonInfo *info = findButton(button);
    return info ? QString::fromUtf16(info->caption) : QString();
}

int buttonResult(MessageButton button)
{
    const ButtonInfo *info = findButton(button);
    return info ? info->result : MessageResult::Help;
}

QList<MessageButton> orderedButtons(MessageButtons buttons)
{
    QList<MessageButton> ordered;
    // The order follows the table, not the flags, so Cancel|Yes lists Yes first.
    for (const ButtonInfo &info : kButtons) {
        if (buttons.testFlag(info.button))
            ordered.append(info.button);
    }
    return ordered;
}

MessageButton defaultButton(MessageButtons buttons)
{
    // Enter goes to No before Ok before Yes, so Yes|No defaults to No; when none of the three is
    // present, Retry is returned.
    for (MessageButton candidate : {MessageButton::No, MessageButton::Ok, MessageButton::Yes}) {
        if (buttons.testFlag(candidate))
            return candidate;
    }
    return MessageButton::Retry;
}

int escapeResult(MessageButtons buttons)
{
    // Escape gives Cancel when it is present, else No, else Ok, whether or not Ok is shown.
    if (buttons.testFlag(MessageButton::Cancel))
        return MessageResult::Cancel;
    if (buttons.testFlag(MessageButton::No))
        return MessageResult::No;
    return MessageResult::Ok;
}

int autoCloseSeconds(MessageButtons buttons, int seconds)
{
    // A box without buttons could not be closed at all, so it always goes away by itself.
    if (orderedButtons(buttons).isEmpty() && seconds < 1)
        return 10;
    // Example: no buttons and 0 seconds give 10; Ok and 0 seconds give 0; any buttons and 5
    // seconds give 5; a negative count with buttons gives 0.
    return seconds >= 1 ? seconds : 0;
}

QString clipboardText(const QString &caption, const QString &message, MessageButtons buttons)
{
    QStringList captions;
    for (MessageButton button : orderedButtons(buttons))
        captions.append(buttonCaption(button));
    return answersClipboardText(caption, message, captions);
}

QString answersClipboardText(const QString &caption, const QString &message, const QStringList &answers)
{
    const QString lineEnd = QStringLiteral("\r\n");
    // Each part is framed by 27 dashes and a CR LF line end, in the order rule, caption, rule,
    // message, rule, answers, rule.
    const QString rule = QString(kRuleLength, QLatin1Char('-')) + lineEnd;

    QString captions;
    for (QString answer : answers)
        captions += answer.remove(QLatin1Char('&')) + QStringLiteral("   ");

    return rule + caption + lineEnd + rule + message + lineEnd + rule + captions + lineEnd + rule;
}

} // namespace messagebox

Messages::Messages(MessagePresenter &presenter)
    : m_presenter(presenter)
{
}

void Messages::showInformation(const QString &text, int seconds)
{
    m_presenter.showMessageBox(text, MessageKind::Information, MessageButton::Ok, seconds);
}

void Messages::showWarning(const QString &text, int seconds)
{
    m_presenter.showMessageBox(text, MessageKind::Warning, MessageButton::Ok, seconds);
}

int Messages::showBox(const QString &text, MessageKind kind, MessageButtons buttons)
{
    // This passes zero seconds, unlike showInformation and showWarning, which pass the caller's
    // count.
    return m_presenter.showMessageBox(text, kind, buttons, 0);
}

int Messages::showBox(const QString &text, MessageKind kind, MessageButtons buttons, MessageButton enterButton)
{
    // Naming an enter button sends the box through showChoice instead.
    return m_presenter.showChoice(text, kind, buttons, enterButton);
}

int Messages::showAnswers(const QString &text, MessageKind kind, const QStringList &answers, int enterAnswer,
                          int escapeAnswer)
{
    return m_presenter.showAnswers(text, kind, answers, enterAnswer, escapeAnswer);
}

bool Messages::askToStop(const QString &text)
{
    const QString question = text + QStringLiteral("\n") + QStringLiteral(" trotzdem weiter machen ?");
    // True means stop: the user answered No to the appended "continue anyway?" question. Yes or
    // any other result gives false.
    return m_presenter.showMessageBox(question, MessageKind::Confirmation,
                                      MessageButton::Yes | MessageButton::No, 0)
        == MessageResult::No;
}

bool Messages::confirmDeletion(const QString &text)
{
    const QString warning =
        QStringLiteral("Gelöschte Dateien/Ordner können nicht wieder hergestellt werden\n\n") + text;
    // Deletion goes ahead only on an explicit Yes; No or any other result gives false.
    return m_presenter.showMessageBox(warning, MessageKind::Warning,
                                      MessageButton::Yes | MessageButton::No, 0)
        == MessageResult::Yes;
}

} // namespace loftwing
