/*
 * Turns each presenter request into a modal MessageBoxDialog built on the stack over the stored
 * owner, with the stored title, and returns that dialog's exec() result as the answer. When a
 * sound player is set, each box gets its kind's sound as opening sound in place of the beep.
 */
#include "gui/widgets/dialogmessagepresenter.h"

#include <utility>

namespace loftwing {

DialogMessagePresenter::DialogMessagePresenter(QWidget *owner, QString applicationTitle)
    : m_owner(owner)
    , m_applicationTitle(std::move(applicationTitle))
{
}

int DialogMessagePresenter::showMessageBox(const QString &text, MessageKind kind,
                                           MessageButtons buttons, int seconds)
{
    MessageBoxDialog dialog(m_owner, m_applicationTitle, text, kind, buttons, seconds);
    if (m_soundPlayer)
        dialog.setOpeningSound([player = m_soundPlayer, file = boxSoundFile(kind)] { player->play(file); });
    return dialog.exec();
}

int DialogMessagePresenter::showChoice(const QString &text, MessageKind kind, MessageButtons buttons,
                                       MessageButton enterButton)
{
    // A choice is built with no time limit.
    MessageBoxDialog dialog(m_owner, m_applicationTitle, text, kind, buttons, 0);
    // Called after construction, because the buttons it looks up by name exist only once the
    // dialog has built its layout.
    dialog.setEnterButton(enterButton);
    if (m_soundPlayer)
        dialog.setOpeningSound([player = m_soundPlayer, file = boxSoundFile(kind)] { player->play(file); });
    return dialog.exec();
}

int DialogMessagePresenter::showAnswers(const QString &text, MessageKind kind, const QStringList &answers,
                                        int enterAnswer, int escapeAnswer)
{
    MessageBoxDialog dialog(m_owner, m_applicationTitle, text, kind, answers, enterAnswer, escapeAnswer);
    if (m_soundPlayer)
        dialog.setOpeningSound([player = m_soundPlayer, file = boxSoundFile(kind)] { player->play(file); });
    return dialog.exec();
}

} // namespace loftwing
