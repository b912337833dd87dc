/*
 * Asks for one line in a QInputDialog over the parent window; the text passed in is the starting
 * value and is overwritten only when the user confirms.
 */
#include "gui/widgets/dialogtextprompt.h"

#include <QInputDialog>
#include <QLineEdit>

namespace loftwing {

bool DialogTextPrompt::askText(const QString &caption, const QString &label, bool masked, QString &text)
{
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(text);
    dialog.setOkButtonText(QStringLiteral("ok"));
    dialog.setCancelButtonText(QStringLiteral("Abbruch"));
    // On cancel or close, text keeps the caller's value.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}

} // namespace loftwing
