#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace loftwing {

// A read-only window for a text the user is to read, copy or search, in a fixed-width font.
class TextWindow : public QDialog
{
    Q_OBJECT
public:
    TextWindow(const QString &title, const QString &text, QWidget *parent = nullptr);

    QString text() const;

private:
    QPlainTextEdit *m_text = nullptr;
};

} // namespace loftwing
