/*
 * Sends each message box, choice, answer list and text prompt either straight to the wrapped
 * presenter or prompt, or, while at least one Scope of the presenter lives, down the unattended
 * path: a log line first, then a box with a time limit, or no box at all. UnattendedTextPrompt
 * reads the same presenter's depth, so both switch together when a Scope opens or closes.
 */
#include "core/base/unattendedpresenter.h"

#include "core/base/logsink.h"

namespace loftwing {

UnattendedPresenter::UnattendedPresenter(MessagePresenter &boxes, LogSink &log) : m_boxes(boxes), m_log(log) {}

int UnattendedPresenter::showMessageBox(const QString &text, MessageKind kind, MessageButtons buttons, int seconds)
{
    if (!isUnattended())
        return m_boxes.showMessageBox(text, kind, buttons, seconds);

    // One log line per message, however many lines its box has.
    m_log.writeToLog(QStringLiteral("! ") + text.simplified());
    // A shorter limit from the caller is kept; zero, a negative limit or a longer one becomes ten
    // seconds, so 30 gives 10 and 4 gives 4.
    const int limit = seconds > 0 && seconds < kAutoCloseSeconds ? seconds : kAutoCloseSeconds;
    const int result = m_boxes.showMessageBox(text, kind, buttons, limit);
    // A box that closed itself reports OK; a question without an OK button then gets its default.
    const bool question = messagebox::orderedButtons(buttons).size() > 1;
    if (question && result == MessageResult::Ok && !buttons.testFlag(MessageButton::Ok))
        return messagebox::buttonResult(messagebox::defaultButton(buttons));
    return result;
}

int UnattendedPresenter::showChoice(const QString &text, MessageKind kind, MessageButtons buttons,
                                    MessageButton enterButton)
{
    if (!isUnattended())
        return m_boxes.showChoice(text, kind, buttons, enterButton);
    // Zero seconds means the ten-second limit, and enterButton is not passed on: the default
    // button of the buttons decides.
    return showMessageBox(text, kind, buttons, 0);
}

int UnattendedPresenter::showAnswers(const QString &text, MessageKind kind, const QStringList &answers,
                                     int enterAnswer, int escapeAnswer)
{
    if (!isUnattended())
        return m_boxes.showAnswers(text, kind, answers, enterAnswer, escapeAnswer);
    // answers.value gives an empty text for an enterAnswer out of range, so the line is still
    // written; escapeAnswer plays no part here.
    m_log.writeToLog(QStringLiteral("! ") + text.simplified() + QStringLiteral(" -> ") + answers.value(enterAnswer));
    return enterAnswer;
}

UnattendedTextPrompt::UnattendedTextPrompt(TextPrompt &prompt, const UnattendedPresenter &state, LogSink &log)
    : m_prompt(prompt), m_state(state), m_log(log)
{
}

bool UnattendedTextPrompt::askText(const QString &caption, const QString &label, bool masked, QString &text)
{
    if (!m_state.isUnattended())
        return m_prompt.askText(caption, label, masked, text);
    // text is left as the caller passed it.
    m_log.writeToLog(QStringLiteral("! ") + caption + QStringLiteral(": im automatischen Lauf fragt niemand, abgebrochen"));
    return false;
}

} // namespace loftwing
