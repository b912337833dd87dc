#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace loftwing {

// A message across the top of the main window that does not block it: an error icon, the text
// and a close button. It stays until it is closed or the next message replaces it.
class RunMessageBar : public QFrame
{
    Q_OBJECT
public:
    explicit RunMessageBar(QWidget *parent = nullptr);

    void showError(const QString &text);
    QString text() const;
    QToolButton *closeButton() const { return m_close; }

private:
    QLabel *m_text = nullptr;
    QToolButton *m_close = nullptr;
};

} // namespace loftwing
