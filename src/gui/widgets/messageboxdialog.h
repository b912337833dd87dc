#pragma once

#include "core/base/messages.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

class QLabel;
class QPushButton;

namespace loftwing {

// The program's title in the caption of its message boxes.
inline constexpr char16_t kMessageBoxApplicationTitle[] = u"Loftwing";

// The program's message box: the kind's icon and the message on a white box, the buttons at the
// bottom right. Escape answers with the escape result of the button set, Ctrl+C copies the box
// as text, and a box with a time limit closes itself with result OK. The buttons are named
// "button_" + caption for lookups, e.g. "button_Ja". A box with answers of its own returns the
// index of the answer chosen and never closes itself.
class MessageBoxDialog : public QDialog
{
    Q_OBJECT

public:
    // secondLength is the length of one second of the time limit; only tests shorten it.
    MessageBoxDialog(QWidget *owner, const QString &applicationTitle, const QString &text,
                     MessageKind kind, MessageButtons buttons, int seconds,
                     std::chrono::milliseconds secondLength = std::chrono::seconds(1));
    // A question with answers of its own (captions in display order); Enter gives enterAnswer,
    // Escape escapeAnswer.
    MessageBoxDialog(QWidget *owner, const QString &applicationTitle, const QString &text, MessageKind kind,
                     const QStringList &answers, int enterAnswer, int escapeAnswer);

    // The seconds after which the box closes itself; 0 means never.
    int autoCloseSeconds() const { return m_autoCloseSeconds; }
    QString text() const { return m_text; }
    MessageButtons buttons() const { return m_buttons; }
    // The button Enter presses (and the focus starts on) in place of the set's usual default.
    void setEnterButton(MessageButton button);
    // What sounds when the box opens; without it the system beep stands in.
    void setOpeningSound(std::function<void()> sound) { m_openingSound = std::move(sound); }

public slots:
    // Ends the box with result OK once its time is up.
    void closeByTimeout();
    // Escape and closing the window answer with the escape result of the button set.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // One button: its caption and the result it closes the box with.
    struct Answer
    {
        QString caption;
        int result = 0;
    };

    void setUpWindow(const QString &applicationTitle, MessageKind kind, int enterResult);
    void buildLayout(MessageKind kind, int enterResult);
    void placeOnOwner();
    void copyToClipboard();

    QString m_text;
    MessageKind m_kind;
    MessageButtons m_buttons;
    QList<Answer> m_answers;
    int m_escapeResult = 0;
    int m_autoCloseSeconds;
    QTimer m_autoCloseTimer;
    std::function<void()> m_openingSound;
};

// The sound a box of the kind opens with, as a resource path; empty for a kind without one.
QString boxSoundFile(MessageKind kind);

// Shows a message box over owner, waits for the answer and returns it.
int showMessageBox(QWidget *owner, const QString &text, MessageKind kind, MessageButtons buttons,
                   int seconds);

} // namespace loftwing
