#include "core/scheduler/schedulersettings.h"

#include "core/base/formsettings.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"

#include <algorithm>

namespace loftwing {

namespace {

const QString kKey = settingskeys::form(QStringLiteral("Planer"));

const QString kStartDialog = QStringLiteral("CheckBox1_Checked");
const QString kActive = QStringLiteral("CheckBox3_Checked");
const QString kEndDialog = QStringLiteral("CheckBox2_Checked");
const QString kAlwaysSearch = QStringLiteral("acCheckBox1_Checked");
const QString kHoursField = QStringLiteral("acNumberEdit2_Value");
const QString kEndDialogSeconds = QStringLiteral("acNumberEdit3_Value");
const QString kStartDialogSeconds = QStringLiteral("acNumberEdit4_Value");
const QString kMode = QStringLiteral("ComboBox1_ItemIndex");
const QString kHours = QStringLiteral("UpDown1_Position");
const QString kMinutes = QStringLiteral("UpDown2_Position");
const QString kSeconds = QStringLiteral("UpDown3_Position");
// Written in this spelling; value names are compared ignoring case.
const QString kRunAtStart = QStringLiteral("cbFirst_checked");

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

class PlanerValues
{
public:
    explicit PlanerValues(const SettingsStore &store) : m_store(store) {}

    bool readBool(const QString &name, bool fallback) const
    {
        return settingsBool(m_store.readString(kKey, name), fallback);
    }

    // A present value that is not a number gives unreadable.
    int readNumber(const QString &name, int fallback, int unreadable = 0) const
    {
        if (!m_store.valueExists(kKey, name))
            return fallback;
        bool ok = false;
        const int number = m_store.readString(kKey, name).toInt(&ok);
        return ok ? number : unreadable;
    }

private:
    const SettingsStore &m_store;
};

} // namespace

SchedulerSettings SchedulerSettings::read(const SettingsStore &store)
{
    SchedulerSettings settings;
    if (!store.keyExists(kKey))
        return settings;
    const PlanerValues values(store);
    settings.startCountdown = values.readBool(kStartDialog, settings.startCountdown);
    settings.active = values.readBool(kActive, settings.active);
    settings.endCountdown = values.readBool(kEndDialog, settings.endCountdown);
    settings.alwaysSearch = values.readBool(kAlwaysSearch, settings.alwaysSearch);
    settings.runAtStart = values.readBool(kRunAtStart, settings.runAtStart);

    settings.hours = values.readNumber(kHoursField, settings.hours);
    settings.hours = values.readNumber(kHours, settings.hours);
    settings.minutes = values.readNumber(kMinutes, settings.minutes);
    settings.seconds = values.readNumber(kSeconds, settings.seconds);
    settings.endCountdownSeconds = values.readNumber(kEndDialogSeconds, settings.endCountdownSeconds);
    settings.startCountdownSeconds = values.readNumber(kStartDialogSeconds, settings.startCountdownSeconds);
    settings.hours = std::clamp(settings.hours, 0, kMaxHours);
    settings.minutes = std::clamp(settings.minutes, 0, kMaxMinutes);
    settings.seconds = std::clamp(settings.seconds, 0, kMaxSeconds);
    settings.endCountdownSeconds = std::clamp(settings.endCountdownSeconds, 0, kMaxDialogSeconds);
    settings.startCountdownSeconds = std::clamp(settings.startCountdownSeconds, 0, kMaxDialogSeconds);

    const int mode = values.readNumber(kMode, settings.mode, NoMode);
    settings.mode = mode >= NoMode && mode <= Interval ? mode : NoMode;
    return settings;
}

bool SchedulerSettings::write(SettingsStore &store) const
{
    SettingsStore::Batch batch(store);
    const auto number = [](int value) { return QString::number(value); };
    bool ok = store.writeString(kKey, kStartDialog, boolText(startCountdown));
    ok = store.writeString(kKey, kActive, boolText(active)) && ok;
    ok = store.writeString(kKey, kEndDialog, boolText(endCountdown)) && ok;
    ok = store.writeString(kKey, kAlwaysSearch, boolText(alwaysSearch)) && ok;
    ok = store.writeString(kKey, kHoursField, number(hours)) && ok;
    ok = store.writeString(kKey, kEndDialogSeconds, number(endCountdownSeconds)) && ok;
    ok = store.writeString(kKey, kStartDialogSeconds, number(startCountdownSeconds)) && ok;
    ok = store.writeString(kKey, kMode, number(mode)) && ok;
    ok = store.writeString(kKey, kHours, number(hours)) && ok;
    ok = store.writeString(kKey, kMinutes, number(minutes)) && ok;
    ok = store.writeString(kKey, kSeconds, number(seconds)) && ok;
    ok = store.writeString(kKey, kRunAtStart, boolText(runAtStart)) && ok;
    return ok;
}

QString SchedulerSettings::fingerprint(const QList<bool> &projectTicks) const
{
    QString text = boolText(startCountdown) + boolText(endCountdown) + boolText(active) + boolText(runAtStart)
                 + boolText(alwaysSearch);
    for (const int number : {hours, endCountdownSeconds, startCountdownSeconds, mode, hours, minutes, seconds})
        text += QString::number(number);
    for (const bool ticked : projectTicks)
        text += boolText(ticked);
    return text;
}

} // namespace loftwing
