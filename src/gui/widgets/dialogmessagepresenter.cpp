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
    return dialog.exec();
}

} // namespace loftwing
