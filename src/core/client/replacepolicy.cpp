/*
 * Decides whether a local file may be replaced, asking through Messages and keeping an answer
 * given for all files.
 */
#include "core/client/replacepolicy.h"

#include "core/base/messages.h"

namespace loftwing {

ReplacePolicy::ReplacePolicy(Messages *messages) : m_messages(messages) {}

bool ReplacePolicy::mayReplace(const OverwriteQuestion &question)
{
    // Without messages, or when both files match, replacing needs no question.
    if (!m_messages || !question.differs())
        return true;
    if (m_forAll)
        return *m_forAll;
    const int answer = m_messages->showAnswers(question.text(), MessageKind::Confirmation,
                                               OverwriteQuestion::answerCaptions(), int(question.defaultAnswer()),
                                               int(ReplaceAnswer::Skip));
    switch (ReplaceAnswer(answer)) {
    case ReplaceAnswer::Replace:
        return true;
    case ReplaceAnswer::ReplaceAll:
        // From now on m_forAll answers every question without the dialog.
        m_forAll = true;
        return true;
    case ReplaceAnswer::SkipAll:
        m_forAll = false;
        return false;
    case ReplaceAnswer::Skip:
        break;
    }
    // Skip, and any value outside the enum, keeps the local file.
    return false;
}

} // namespace loftwing
