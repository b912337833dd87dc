#pragma once

#include "core/base/messages.h"
#include "core/tools/sounds.h"
#include "gui/widgets/messageboxdialog.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace loftwing {

// Shows the program's messages as MessageBoxDialog windows over an owner window.
class DialogMessagePresenter : public MessagePresenter
{
public:
    explicit DialogMessagePresenter(
        QWidget *owner, QString applicationTitle = QString::fromUtf16(kMessageBoxApplicationTitle));

    int showMessageBox(const QString &text, MessageKind kind, MessageButtons buttons,
                       int seconds) override;
    int showChoice(const QString &text, MessageKind kind, MessageButtons buttons, MessageButton enterButton) override;
    int showAnswers(const QString &text, MessageKind kind, const QStringList &answers, int enterAnswer,
                    int escapeAnswer) override;

    // Plays each box's kind sound; without a player the boxes beep.
    void setSoundPlayer(SoundPlayer *player) { m_soundPlayer = player; }

private:
    SoundPlayer *m_soundPlayer = nullptr;
    QPointer<QWidget> m_owner;
    QString m_applicationTitle;
};

} // namespace loftwing
