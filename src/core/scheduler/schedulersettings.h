#pragma once

#include <QList>
#include <QString>

namespace loftwing {

class SettingsStore;

// The settings of the automatic runs, as the scheduler dialog shows them and stores them under
// "Forms\Planer". The defaults are the dialog's designed values: both countdowns on with 3
// seconds, no mode chosen, everything else off.
struct SchedulerSettings
{
    enum Mode { NoMode = -1, OnceStayOpen = 0, OnceThenClose = 1, Interval = 2 };

    // Automatic runs are switched on ("Markierte Projekte automatisch ausführen").
    bool active = false;
    int mode = NoMode;
    // The interval, as its three fields show it.
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    // In interval mode, run once at once and then start the interval.
    bool runAtStart = false;
    // Search for new files whatever the project's own setting says.
    bool alwaysSearch = false;
    // The countdown before a run, and the one before the program closes (mode 1).
    bool startCountdown = true;
    int startCountdownSeconds = 3;
    bool endCountdown = true;
    int endCountdownSeconds = 3;

    static constexpr int kMaxHours = 24;
    static constexpr int kMaxMinutes = 59;
    static constexpr int kMaxSeconds = 59;
    static constexpr int kMaxDialogSeconds = 100;

    int intervalSeconds() const { return hours * 3600 + minutes * 60 + seconds; }

    // Reads "Forms\Planer". A missing value keeps its default; a number that cannot be read
    // gives 0 (the mode -1); each number is held to its field's range. The hours are stored
    // twice and the later value ("UpDown1_Position") wins. "active" is stored as "CheckBox3_Checked".
    static SchedulerSettings read(const SettingsStore &store);
    // Writes every value as text; Active is written as given (the tick of the dialog).
    bool write(SettingsStore &store) const;

    // The dialog's fields and project ticks joined into one text, to see whether anything was
    // changed while it was open.
    QString fingerprint(const QList<bool> &projectTicks) const;

    bool operator==(const SchedulerSettings &) const = default;
};

} // namespace loftwing
