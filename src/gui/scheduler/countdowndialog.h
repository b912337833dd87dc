#pragma once

#include "core/scheduler/countdowncounter.h"

#include <QDialog>
#include <QTimer>

#include <chrono>

class QLabel;
class QProgressBar;
class QPushButton;

namespace loftwing {

class SettingsStore;

// "Loftwing Autoprojekt": counts down before an automatic run or before the program closes.
// Running out accepts the dialog (go on); the button, Escape and the window's close button
// reject it (cancel). The dialog stands where it stood last time ("Warten" in the settings).
class CountdownDialog : public QDialog
{
    Q_OBJECT
public:
    // secondLength is the length of one counted second; only tests shorten it.
    CountdownDialog(SettingsStore &store, const QString &buttonCaption, int seconds, QWidget *parent = nullptr,
            std::chrono::milliseconds secondLength = std::chrono::seconds(1));

    // Shows the countdown modally. True when it ran out, false when the user cancelled it.
    static bool countDown(SettingsStore &store, QWidget *owner, const QString &buttonCaption, int seconds);

    QLabel *label() const { return m_label; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *button() const { return m_button; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void restorePlacement();
    void onTick();

    SettingsStore &m_store;
    CountdownCounter m_counter;
    QLabel *m_label = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_button = nullptr;
    QTimer m_timer;
};

} // namespace loftwing
