#pragma once

#include "core/scheduler/schedulersettings.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QWidget;

namespace loftwing {

class Messages;
class SettingsStore;

// "Projekt Zeitplaner": the projects ticked for automatic runs on the left, the mode, the
// interval and the countdowns on the right. Closing ("Beenden", Escape, the close button) asks
// whether changes are to be taken over when anything differs from what the dialog showed at
// first; "Nein" restores the stored fields and ends with Rejected, otherwise Accepted. The fields
// (not the ticks) are stored whenever the dialog closes.
class SchedulerDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows the countdown with the button caption for the given seconds.
    using CountdownFunction = std::function<bool(const QString &buttonCaption, int seconds)>;

    // Reads the stored fields.
    SchedulerDialog(SettingsStore &store, Messages &messages, CountdownFunction countdown, QWidget *parent = nullptr);

    // Lists the projects, ticking those named in ticked.
    void setProjects(const QStringList &projects, const QStringList &ticked);
    // Remembers what the dialog shows now, to tell changes at closing.
    void rememberFingerprint();

    // The fields as shown; Active is the tick of "Markierte Projekte automatisch ausführen".
    SchedulerSettings fields() const;
    void showFields(const SchedulerSettings &fields);
    QStringList tickedProjects() const;

    void done(int result) override;
    // Escape and the close button ask to close like "Beenden".
    void reject() override;
    // "Beenden".
    void requestClose();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *buildProjectPanel();
    QWidget *buildRunPanel();
    QWidget *buildDialogGroup();
    QSpinBox *addNumberField(const QString &objectName, int maximum);
    QPushButton *addTestButton(const QString &objectName);
    void updateModeDependentFields();
    void onActiveClicked(bool checked);
    void tickAll(bool ticked);
    QList<bool> ticks() const;
    QString fingerprint() const;
    void openHelp();

    SettingsStore &m_store;
    Messages &m_messages;
    CountdownFunction m_countdown;
    QString m_openedFingerprint;

    QListWidget *m_projectChecklist = nullptr;
    QCheckBox *m_activeBox = nullptr;
    QComboBox *m_modeBox = nullptr;
    QWidget *m_intervalPanel = nullptr;
    QSpinBox *m_hours = nullptr;
    QSpinBox *m_minutes = nullptr;
    QSpinBox *m_seconds = nullptr;
    QCheckBox *m_runAtStartBox = nullptr;
    QCheckBox *m_alwaysSearchBox = nullptr;
    QCheckBox *m_startCountdownBox = nullptr;
    QSpinBox *m_startSeconds = nullptr;
    QWidget *m_endDialogRow = nullptr;
    QCheckBox *m_endCountdownBox = nullptr;
    QSpinBox *m_endSeconds = nullptr;
    QStatusBar *m_statusBar = nullptr;
};

} // namespace loftwing
