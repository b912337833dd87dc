#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace loftwing {

// The dial window "Loftwing Modem": a borderless window over the main window while a dial-up
// line is dialled. It shows the entry, the pause before dialling on a bar of ten seconds, and
// the states of the line in its memo. "Wählen" ends the pause at once; "Abbruch" and the Escape
// key cancel the dial. The window only tells; the dial-up session decides.
class TAnwahl : public QDialog
{
    Q_OBJECT
public:
    explicit TAnwahl(QWidget *owner);

    // Both fields show the entry; the memo is emptied and "Wählen" is not pressed.
    void setEntryName(const QString &entryName);
    void addLine(const QString &text);
    // The seconds left of the pause on the bar (0 to 10) and in the label.
    void setPauseSeconds(int seconds);
    // Places the window in the middle of its owner (or of the screen without one).
    void centreOnOwner();

    // The tag of "Wählen": 1 once it was pressed.
    int dialNowTag() const { return m_dialNowTag; }

    QLineEdit *Edit1() const { return m_edit1; }
    QLineEdit *Edit2() const { return m_edit2; }
    QProgressBar *pb1() const { return m_pb1; }
    QLabel *Label3() const { return m_label3; }
    QPlainTextEdit *Memo1() const { return m_memo1; }
    QPushButton *Button1() const { return m_button1; }
    QPushButton *apl2() const { return m_apl2; }

signals:
    // "Abbruch", the Escape key, or an attempt to close the window.
    void cancelRequested();
    // "Wählen".
    void dialNowRequested();

public slots:
    // Escape: the dial is cancelled; the window stays until the session closes it.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *m_edit1 = nullptr;
    QLineEdit *m_edit2 = nullptr;
    QProgressBar *m_pb1 = nullptr;
    QLabel *m_label3 = nullptr;
    QPlainTextEdit *m_memo1 = nullptr;
    QPushButton *m_button1 = nullptr;
    QPushButton *m_apl2 = nullptr;
    int m_dialNowTag = 0;
};

} // namespace loftwing
