#pragma once

#include "core/base/messages.h"

#include <QList>
#include <QString>

namespace loftwing::test {

// Answers message boxes without a window and remembers what was shown. Questions (boxes with
// more than one button) get the next scripted answer, or the box's default button when none is
// left; other boxes are closed with OK.
class RecordingPresenter : public MessagePresenter
{
public:
    struct Shown
    {
        QString text;
        MessageKind kind;
        MessageButtons buttons;
        int seconds;
    };

    int showMessageBox(const QString &text, MessageKind kind, MessageButtons buttons, int seconds) override
    {
        m_shown.append({text, kind, buttons, seconds});
        if (messagebox::orderedButtons(buttons).size() < 2)
            return MessageResult::Ok;
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        return messagebox::buttonResult(messagebox::defaultButton(buttons));
    }

    // Without a scripted answer, the question gets its Enter button.
    int showChoice(const QString &text, MessageKind kind, MessageButtons buttons, MessageButton enterButton) override
    {
        m_shown.append({text, kind, buttons, 0});
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        return messagebox::buttonResult(enterButton);
    }

    // Without a scripted answer, the question with answers of its own gets its Enter answer.
    int showAnswers(const QString &text, MessageKind kind, const QStringList &answers, int enterAnswer,
                    int escapeAnswer) override
    {
        Q_UNUSED(answers);
        Q_UNUSED(escapeAnswer);
        m_shown.append({text, kind, {}, 0});
        m_enterAnswers.append(enterAnswer);
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        return enterAnswer;
    }

    void answerNext(int result) { m_answers.append(result); }
    // The Enter answers of the questions with answers of their own, in the order asked.
    const QList<int> &enterAnswers() const { return m_enterAnswers; }
    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const
    {
        QStringList result;
        for (const Shown &box : m_shown)
            result.append(box.text);
        return result;
    }
    void clear()
    {
        m_shown.clear();
        m_enterAnswers.clear();
    }

private:
    QList<Shown> m_shown;
    QList<int> m_answers;
    QList<int> m_enterAnswers;
};

} // namespace loftwing::test
