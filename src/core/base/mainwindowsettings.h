#pragma once

#include <QString>

namespace loftwing {

class SettingsStore;

// The main window's settings under "Forms\Form1": menu ticks, the log panel and the skin.
struct MainWindowSettings
{
    bool tooltips = true;                   // "Hinweise am Mauszeiger"
    bool statusBarHints = true;             // "sb_AutoHint"
    bool localFollowsServer = true;         // "Folgen1_Checked"
    bool fileNameTooltips = false;          // "iTooltip_Checked"
    bool transferModeAscii = false;         // "itb11_Checked"
    bool transferModeBinary = false;        // "itb12_Checked"
    bool logPanelVisible = true;            // "SplitterLogBuffer_Visible"
    bool startMinimized = false;            // "iMinimize_Checked"
    bool minimizeToTray = false;            // "iMinToTray_Checked"
    bool keepClientConnection = true;       // "Verbindunghalten1_Checked"
    bool schedulerPaused = false;           // "iNoTimePlaner_Checked"
    bool loadNoProjectAtStart = false;      // "DontReadProjekt"
    double clientWindowRatio = 0.45;        // "ClientWinRatio"
    QString logPanelAlign = QStringLiteral("alBottom"); // "SplitterLogBuffer_Align"
    QString skinFile;                       // "suiSkinEngine1_SkinFile"
    bool skinActive = true;                 // "suiSkinEngine1_Active"

    static MainWindowSettings read(SettingsStore &store);
    bool write(SettingsStore &store) const;
};

} // namespace loftwing
