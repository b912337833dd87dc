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
class DialUpDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DialUpDialog(QWidget *owner);

    // Both fields show the entry; the memo is emptied and "Wählen" is not pressed.
    void setEntryName(const QString &entryName);
    void addLine(const QString &text);
    // The seconds left of the pause on the bar (0 to 10) and in the label.
    void setPauseSeconds(int seconds);
    // Places the window in the middle of its owner (or of the screen without one).
    void centreOnOwner();

    // The tag of "Wählen": 1 once it was pressed.
    int dialNowTag() const { return m_dialNowTag; }

    QLineEdit *entryField() const { return m_entryField; }
    QLineEdit *statusField() const { return m_statusField; }
    QProgressBar *pauseBar() const { return m_pauseBar; }
    QLabel *pauseLabel() const { return m_pauseLabel; }
    QPlainTextEdit *stateLog() const { return m_stateLog; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *dialNowButton() const { return m_dialNowButton; }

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
    QLineEdit *m_entryField = nullptr;
    QLineEdit *m_statusField = nullptr;
    QProgressBar *m_pauseBar = nullptr;
    QLabel *m_pauseLabel = nullptr;
    QPlainTextEdit *m_stateLog = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_dialNowButton = nullptr;
    int m_dialNowTag = 0;
};

} // namespace loftwing
