/*
 * Creates the main window's actions from one table and runs all of them through a single gate. The
 * constructor turns each row of kActions into a QAction owned by the window, all disabled at
 * first. setHandler attaches code and enables the action, and setEnabledWhen can disable it again.
 * Every trigger goes to execute, which runs the handler only when the action is enabled and the
 * Workspace allows its tag, then emits executed. m_order keeps table order for callers that list
 * all actions.
 */
#include "gui/shell/mainactions.h"

#include "core/shell/workspace.h"

#include <QAction>
#include <QWidget>

namespace loftwing {

namespace {

// One row of kActions. An empty shortcuts string gives no shortcut. An empty hint leaves the
// status tip empty and makes the tooltip fall back to the caption.
struct ActionSpec
{
    const char *name;
    const char *caption;
    ActionTag tag;
    const char *shortcuts; // separated by ";"
    bool checkable;
    const char *hint;
};

using enum ActionTag;

// clang-format off
constexpr ActionSpec kActions[] = {
    // File list
    {"ListeGetNewfiles", "1. Neue suchen", FileList, "Ctrl+N;Ctrl+1", false, "Neue Dateien im Stammordner suchen"},
    {"DateiListeTesten", "2. Prüfen", FileList, "Ctrl+P;Ctrl+2", false, "Dateiliste auf geänderte und gelöschte Dateien prüfen"},
    {"AAktualisieren", "Liste aktualisieren", FileList, "", false, "Neue Dateien suchen und die Dateiliste prüfen"},
    {"ADateiListeSenden", "Datei-Upload", FileList, "Ctrl+S;Ctrl+3", false, "Geänderte Dateien zum Server senden"},
    {"ASave", "Dateiliste speichern", Save, "", false, "Die Dateiliste speichern"},
    {"ASave1", "Dateiliste speichern", Save, "Ctrl+B", false, "Die Dateiliste speichern"},
    {"NeueListeErstellen", "Neue Dateiliste erstellen", FileList, "", false, ""},
    {"AAusschlussVerwalten", "Dateien (Ordner) ausschließen ...", FileList, "", false, ""},
    {"AAusschlPruefen", "Prüfen ob ausgeschlossene Dateien in der Dateiliste sind", FileList, "", false, ""},
    {"ADateinamePruefen", "Schreibweise der Datei und Ordnernamen prüfen (UNIX)", FileList, "", false, ""},
    // File list: hand edits of the selected entries
    {"ListeSetSenden", "Unabhängig vom Status immer senden", FileList, "", false, ""},
    {"AIgnore", "ignorieren", FileList, "", false, ""},
    // File list: server commands on the marked entries
    {"ASendMark", "Markierte Dateien jetzt senden", FileList, "", false, ""},
    {"ADowloadMark", "Markierte Dateien jetzt downloaden", FileList, "", false, ""},
    {"ADeleteMark", "Markierte Dateien jetzt vom Server löschen", FileList, "", false, ""},
    {"ADeleteBroken", "Lokal gelöschte Dateien jetzt vom Server löschen", FileList, "", false, ""},
    {"AAttrListe", "Ändere jetzt auf dem Server die Attribute aller markierten Dateien...", FileList, "", false, ""},
    {"ListeSetzeDatum", "behandeln wie gesendet", FileList, "", false, ""},
    {"ListeLoescheDatum", "behandeln wie nicht gesendet", FileList, "", false, ""},
    {"ListeDelete", "alle markierten Einträge", FileList, "", false, ""},
    {"ADeleteLostFiles", "alle lokal gelöschte Dateien", FileList, "", false, "Lokal gelöschte Dateien aus der Liste entfernen"},
    {"ADeleteSameO", "Einträge mit diesem Ordnernamen", FileList, "", false, "Einräge in der Liste mit diesem Ordner werden entfernt"},
    {"ListeSelectAll", "Alle auswählen    Strg-A", FileList, "", false, ""},
    // File list: marking and sorting (not gated)
    {"iStatAllSend", "Status aller Dateien auf gesendet setzen", Always, "", false, ""},
    {"iStatAllNotSend", "Status aller Dateien auf nicht gesendet setzen", Always, "", false, ""},
    {"iMarkTage", "Markiere alle Dateien die in den letzten n-Tagen geändert wurden", Always, "", false, ""},
    {"iMarkExt", "Markiere alle Dateien mit den Erweiterungen (htm,php..)...", Always, "", false, ""},
    {"ipdSortSenden", "Sortiere \"Senden | löschen\" zuerst", Always, "", false, ""},
    {"iSortFilename", "Sortiere nach Dateiname", Always, "", false, ""},
    {"iSortFileExt", "Sortiere nach Erweiterung", Always, "", false, ""},
    {"ipdSorta", "Sortiere", Always, "", false, ""},
    {"iListeSort", "Dateiliste sortieren", Always, "", false, ""},
    {"AAbbruch", "Stop", Always, "Alt+X", false, "Die laufende Aktion abbrechen"},
    {"AModemOffButton", "Modem trennen", Always, "", false, "Die Modem-Verbindung trennen"},
    {"AModemOff", "Modem/ISDN-Verbindung trennen", Always, "", false, ""},
    // Program
    {"iMinimize", "minimiert starten", Always, "", true, ""},
    {"iMinToTray", "in Infobereich minimieren", Always, "", true, ""},
    {"iSound", "Klänge ...", Always, "", false, ""},
    {"iDesktopLink", "Symbol auf dem Desktop", Always, "", true, ""},
    {"iStartmenuLink", "Symbol im Startmenü", Always, "", true, ""},
    {"iSchnellstartLink", "Symbol in der Schnellstartleiste", Always, "", true, ""},
    {"ABeenden", "beenden", Always, "Alt+F4", false, "Das Programm beenden"},
    // View
    {"ALogBuffer", "Protokoll anzeigen", Always, "F10", true, "Das Protokoll ein- oder ausblenden"},
    {"iHint", "Hinweise am Mauszeiger", Always, "", true, ""},
    {"iTooltip", "Dateinamen am Mauszeiger", Always, "", true, ""},
    {"isbHint", "Hinweise in der Statuszeile", Always, "", true, ""},
    {"ShowSkin1", "Design verwenden", Always, "", true, ""},
    {"iSkinSelect", "Design Auswahl ...", Always, "", false, ""},
    // Projects
    {"AAccountManager", "verwalten ...", Always, "", false, "Projektverwaltung aufrufen"},
    {"iDontReadProjekt", "Kein Projekt beim Programmstart laden", Always, "", true, ""},
    // Scheduler
    {"APlaner", "Zeitplaner ...", Always, "", false, ""},
    {"iNoTimePlaner", "Vorübergehend anhalten", Always, "", true, ""},
    // Logs
    {"ALogDateien", "verwalten ...", Always, "", false, ""},
    {"AViewLog", "in Editor laden ... Doppelklick", Always, "", false, ""},
    {"AClearLog", "löschen", Always, "", false, ""},
    {"ACopyLog", "in Zwischenablage kopieren", Always, "", false, ""},
    // Backup
    {"ABackupAcc", "Speichern der Konfiguration und aller Projekte", Always, "", false, ""},
    {"ARestore", "Wiederherstellen der Konfiguration und aller Projekte", Always, "", false, ""},
    {"Backup1", "WinZip aller Dateien der Dateiliste erstellen ...", FileList, "", false, ""},
    // FTP client
    {"AClient", "ftp-client starten", Always, "F9", false, ""},
    {"ADisConnect", "ftp-client beenden", Always, "Alt+F9", false, ""},
    {"AConnectToServer", "CON", Always, "", false, ""},
    {"ADateiModus", "Loftwing", Always, "", false, ""},
    {"Folgen1", "Lokaler Ordner folgt Server-Ordner", Always, "", true, ""},
    {"Verbindunghalten1", "Verbindung im FTP-Client halten", Always, "", true, ""},
    {"itb13", "Transfermode AUTO", Always, "", true, ""},
    {"itb12", "Transfermode BINARY", Always, "", true, ""},
    {"itb11", "Transfermode ASCII", Always, "", true, ""},
    {"AClientDownload", "Markierte Dateien empfangen", Client, "", false, ""},
    {"AClientUpload", "Markierte Dateien senden", Client, "", false, ""},
    {"ADeleteRemote", "Markierte Dateien löschen", Client, "", false, ""},
    {"ADeleteLokal", "Markierte Dateien löschen", Client, "", false, ""},
    {"ASyncLokal", "Ordner abgleichen", Client, "", false, "Gleicht den aktuellen Ordner lokal und auf dem Server ab"},
    {"ARemoteReload", "Aktualisieren  F5", Client, "", false, ""},
    {"ALokalReload", "Aktualisieren F5", Client, "", false, ""},
    {"ALokalRemote", "Follow me", Client, "", false, ""},
    // Troubleshooting
    {"DNS1", "Ist mein Server erreichbar ?", Always, "", false, ""},
    {"iLogDebugger", "Debugger einschalten", Always, "", true, ""},
    {"iCPL", "Windows Firewall Einstellungen", Always, "", false, ""},
    // Info
    {"iInfo", "Info", Always, "", false, ""},
    {"AHilfe", "Hilfe zum Programm   F1", Always, "", false, ""},
    {"iHotKeys", "Tastaturbelegung anzeigen", Always, "", false, ""},
    {"iScreenshot", "Bildschirminhalt als Grafik speichern", Always, "Ctrl+F10", false, ""},
};
// clang-format on

} // namespace

// Parented to the window, the object and its actions live as long as the window. window->addAction
// lets the shortcuts fire even for actions that sit in no menu, and WindowShortcut limits them to
// when this window is active.
MainActions::MainActions(Workspace &workspace, QWidget *window) : QObject(window), m_workspace(workspace)
{
    for (const ActionSpec &row : kActions) {
        const QString name = QLatin1String(row.name);
        auto *action = new QAction(QString::fromUtf8(row.caption), window);
        action->setObjectName(name);
        action->setCheckable(row.checkable);
        // Stays disabled until setHandler gives the action code, so an entry without a handler can
        // never be triggered.
        action->setEnabled(false);
        QList<QKeySequence> keys;
        // Splits on semicolons and skips empty parts: Ctrl+N;Ctrl+1 gives two key sequences, an
        // empty string gives none.
        for (const QString &key : QString::fromLatin1(row.shortcuts).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            keys.append(QKeySequence(key));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        const QString hint = QString::fromUtf8(row.hint);
        action->setStatusTip(hint);
        action->setToolTip(hint.isEmpty() ? action->text() : hint);
        window->addAction(action);
        // Captures the name by value and goes through execute, so a shortcut or menu click gets
        // the same checks as a call made by code.
        connect(action, &QAction::triggered, this, [this, name] { execute(name); });
        // A name listed twice would keep only the later row in m_entries, while both actions stay
        // in m_order.
        m_entries.insert(name, Entry{action, row.tag, {}});
        m_order.append(action);
    }
}

// Asserts in debug builds; in release an unknown name gives nullptr.
QAction *MainActions::action(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    Q_ASSERT_X(it != m_entries.cend(), "MainActions::action", qPrintable(name));
    return it != m_entries.cend() ? it->action : nullptr;
}

// An unknown name yields the tag of a default-constructed Entry.
ActionTag MainActions::tag(const QString &name) const
{
    return m_entries.value(name).tag;
}

QList<QAction *> MainActions::all() const
{
    return m_order;
}

// Replaces any earlier handler and enables the action; an unknown name asserts in debug builds and
// is ignored in release.
void MainActions::setHandler(const QString &name, std::function<void()> handler)
{
    const auto it = m_entries.find(name);
    Q_ASSERT_X(it != m_entries.end(), "MainActions::setHandler", qPrintable(name));
    if (it == m_entries.end())
        return;
    it->handler = std::move(handler);
    it->action->setEnabled(true);
}

// False for an unknown name as well as for a known one without a handler.
bool MainActions::hasHandler(const QString &name) const
{
    return bool(m_entries.value(name).handler);
}

// Never enables an action that has no handler; an unknown name is ignored.
void MainActions::setEnabledWhen(const QString &name, bool condition)
{
    const auto it = m_entries.constFind(name);
    if (it != m_entries.cend())
        it->action->setEnabled(condition && bool(it->handler));
}

// Returns false without calling anything for an unknown name, a missing handler or a disabled
// action.
bool MainActions::execute(const QString &name)
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.cend() || !it->handler || !it->action->isEnabled())
        return false;
    // A checkable QAction has already flipped its checked state before triggered is emitted, so
    // the flip below puts it back.
    if (!m_workspace.actionMayRun(it->tag)) {
        // A refused toggle keeps its old state.
        if (it->action->isCheckable())
            it->action->setChecked(!it->action->isChecked());
        return false;
    }
    // The handler is copied before the call, so it stays alive even if it replaces its own entry
    // through setHandler; executed is emitted only after it returns.
    const std::function<void()> handler = it->handler;
    handler();
    emit executed(name);
    return true;
}

} // namespace loftwing
