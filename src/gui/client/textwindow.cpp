/*
 * Shows a given text in a read-only, unwrapped plain text editor using the system's fixed-width
 * font, with a Close button that rejects the dialog; text() returns the editor's current content.
 */
#include "gui/client/textwindow.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace loftwing {

TextWindow::TextWindow(const QString &title, const QString &text, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TextWindow"));
    setWindowTitle(title);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    // Without wrapping, columns of the text stay aligned and long lines scroll sideways.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setPlainText(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(760, 520);
}

QString TextWindow::text() const
{
    return m_text->toPlainText();
}

} // namespace loftwing
