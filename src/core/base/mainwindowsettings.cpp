/*
 * Loads and saves the main window's settings through FormSettings under the form name Form1. The
 * booleans come from one table of value names and pointers to members, so read and write walk the
 * same list. The other four values are handled one by one.
 */
#include "core/base/mainwindowsettings.h"

#include "core/base/formsettings.h"
#include "core/base/settingsstore.h"

namespace loftwing {

namespace {
const QString kForm = QStringLiteral("Form1");

// One boolean setting: its value name and the member it fills.
struct BoolSetting
{
    const char *name;
    bool MainWindowSettings::*member;
};

// A boolean added here is covered by both reading and writing; each name is the stored value name.
constexpr BoolSetting kBoolSettings[] = {
    {"Hinweise am Mauszeiger", &MainWindowSettings::tooltips},
    {"sb_AutoHint", &MainWindowSettings::statusBarHints},
    {"Folgen1_Checked", &MainWindowSettings::localFollowsServer},
    {"iTooltip_Checked", &MainWindowSettings::fileNameTooltips},
    {"itb11_Checked", &MainWindowSettings::transferModeAscii},
    {"itb12_Checked", &MainWindowSettings::transferModeBinary},
    {"SplitterLogBuffer_Visible", &MainWindowSettings::logPanelVisible},
    {"iMinimize_Checked", &MainWindowSettings::startMinimized},
    {"iMinToTray_Checked", &MainWindowSettings::minimizeToTray},
    {"Verbindunghalten1_Checked", &MainWindowSettings::keepClientConnection},
    {"iNoTimePlaner_Checked", &MainWindowSettings::schedulerPaused},
    {"DontReadProjekt", &MainWindowSettings::loadNoProjectAtStart},
};

const QString kClientWinRatio = QStringLiteral("ClientWinRatio");
const QString kLogAlign = QStringLiteral("SplitterLogBuffer_Align");
const QString kSkinFile = QStringLiteral("suiSkinEngine1_SkinFile");
const QString kSkinActive = QStringLiteral("suiSkinEngine1_Active");
} // namespace

MainWindowSettings MainWindowSettings::read(SettingsStore &store)
{
    const FormSettings form(store, kForm);
    MainWindowSettings settings;
    for (const BoolSetting &setting : kBoolSettings)
        settings.*setting.member = form.readBool(QLatin1String(setting.name), settings.*setting.member);
    settings.clientWindowRatio = form.readDecimal(kClientWinRatio, settings.clientWindowRatio);
    settings.logPanelAlign = form.readString(kLogAlign, settings.logPanelAlign);
    // No fallback is given, so a missing skin file reads as empty, which is the member's default.
    settings.skinFile = form.readString(kSkinFile);
    settings.skinActive = form.readBool(kSkinActive, settings.skinActive);
    return settings;
}

bool MainWindowSettings::write(SettingsStore &store) const
{
    // The batch lives until write returns, so all values go to the store within it.
    SettingsStore::Batch batch(store);
    FormSettings form(store, kForm);
    bool ok = true;
    // After the first failed write, && skips the remaining writes and false is returned.
    for (const BoolSetting &setting : kBoolSettings)
        ok = ok && form.writeBool(QLatin1String(setting.name), this->*setting.member);
    ok = ok && form.writeDecimal(kClientWinRatio, clientWindowRatio);
    ok = ok && form.writeString(kLogAlign, logPanelAlign);
    ok = ok && form.writeString(kSkinFile, skinFile);
    ok = ok && form.writeBool(kSkinActive, skinActive);
    return ok;
}

} // namespace loftwing
