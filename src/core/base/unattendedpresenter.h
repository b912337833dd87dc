#pragma once

#include "core/base/messages.h"
#include "core/base/textprompt.h"

namespace loftwing {

class LogSink;

// Stands between the program's messages and the boxes that show them. While a run goes on that
// nobody may be watching (the scheduler's runs), every message is written to the session log
// first and its box closes by itself after at most ten seconds; a question that closes itself
// is answered with its default button, the answer that keeps an unattended run safe. Otherwise
// the boxes are shown as they are.
class UnattendedPresenter : public MessagePresenter
{
public:
    static constexpr int kAutoCloseSeconds = 10;

    UnattendedPresenter(MessagePresenter &boxes, LogSink &log);

    bool isUnattended() const { return m_depth > 0; }

    int showMessageBox(const QString &text, MessageKind kind, MessageButtons buttons, int seconds) override;
    // Attended, the box with its Enter button; unattended, the box as showMessageBox shows it.
    int showChoice(const QString &text, MessageKind kind, MessageButtons buttons, MessageButton enterButton) override;
    // Attended, the box; unattended, the log line and enterAnswer without a box.
    int showAnswers(const QString &text, MessageKind kind, const QStringList &answers, int enterAnswer,
                    int escapeAnswer) override;

    // Marks the time of its life as unattended; scopes may nest.
    class Scope
    {
    public:
        explicit Scope(UnattendedPresenter &presenter) : m_presenter(presenter) { ++m_presenter.m_depth; }
        ~Scope() { --m_presenter.m_depth; }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        UnattendedPresenter &m_presenter;
    };

private:
    MessagePresenter &m_boxes;
    LogSink &m_log;
    int m_depth = 0;
};

// The text prompts of a run nobody may be watching: while the presenter is unattended, nothing
// is asked (a prompt without an answer would hold the run for ever); the log says what was
// not asked and the prompt counts as cancelled. Otherwise the prompt is shown.
class UnattendedTextPrompt : public TextPrompt
{
public:
    UnattendedTextPrompt(TextPrompt &prompt, const UnattendedPresenter &state, LogSink &log);

    bool askText(const QString &caption, const QString &label, bool masked, QString &text) override;

private:
    TextPrompt &m_prompt;
    const UnattendedPresenter &m_state;
    LogSink &m_log;
};

} // namespace loftwing
