#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace loftwing {

// A header bar over a list: a caption on the left, a second caption on the right, and a button
// at the right edge.
class HeaderPanel : public QFrame
{
    Q_OBJECT
public:
    HeaderPanel(const QString &objectName, const QString &caption, QWidget *parent = nullptr);

    void setCaption(const QString &text);
    QString caption() const;
    // Shows the caption in red, as a warning.
    void setCaptionWarning(bool warning);
    bool captionWarning() const { return m_warning; }
    void setRightCaption(const QString &text);
    QString rightCaption() const;
    QToolButton *rightButton() const { return m_button; }

signals:
    void rightButtonClicked();

private:
    QLabel *m_caption = nullptr;
    QLabel *m_rightCaption = nullptr;
    QToolButton *m_button = nullptr;
    bool m_warning = false;
};

} // namespace loftwing
