#include "gui/widgets/dialogtextprompt.h"

#include <QInputDialog>
#include <QLineEdit>

namespace loftwing {

bool DialogTextPrompt::askText(const QString &caption, const QString &label, bool masked, QString &text)
{
    bool accepted = false;
    const QString entry = QInputDialog::getText(m_parent, caption, label,
                                                masked ? QLineEdit::Password : QLineEdit::Normal, text, &accepted);
    if (accepted)
        text = entry;
    return accepted;
}

} // namespace loftwing
