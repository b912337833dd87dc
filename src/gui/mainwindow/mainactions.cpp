#include "gui/mainwindow/mainactions.h"

#include "core/workspace/workspace.h"

#include <QAction>
#include <QWidget>

namespace loftwing {

namespace {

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
    {"searchNewFiles", "1. Neue suchen", FileList, "Ctrl+N;Ctrl+1", false, "Neue Dateien im Stammordner suchen"},
    {"checkForChanges", "2. Prüfen", FileList, "Ctrl+P;Ctrl+2", false, "Dateiliste auf geänderte und gelöschte Dateien prüfen"},
    {"updateList", "Liste aktualisieren", FileList, "", false, "Neue Dateien suchen und die Dateiliste prüfen"},
    {"upload", "Datei-Upload", FileList, "Ctrl+S;Ctrl+3", false, "Geänderte Dateien zum Server senden"},
    {"saveList", "Dateiliste speichern", Save, "", false, "Die Dateiliste speichern"},
    {"saveListButton", "Dateiliste speichern", Save, "Ctrl+B", false, "Die Dateiliste speichern"},
    {"rebuildList", "Neue Dateiliste erstellen", FileList, "", false, ""},
    {"editExclusions", "Dateien (Ordner) ausschließen ...", FileList, "", false, "Hier werden die Auschlusslisten erstellt und verwaltet"},
    {"checkExclusions", "Prüfen ob ausgeschlossene Dateien in der Dateiliste sind", FileList, "", false, ""},
    {"checkFileNames", "Schreibweise der Datei und Ordnernamen prüfen (UNIX)", FileList, "", false, ""},
    // File list: hand edits of the selected entries
    {"markAlwaysSend", "Unabhängig vom Status immer senden", FileList, "", false, ""},
    {"markIgnored", "ignorieren", FileList, "", false, ""},
    // File list: server commands on the marked entries
    {"sendMarked", "Markierte Dateien jetzt senden", FileList, "", false, ""},
    {"downloadMarked", "Markierte Dateien jetzt downloaden", FileList, "", false, ""},
    {"deleteMarkedOnServer", "Markierte Dateien jetzt vom Server löschen", FileList, "", false, ""},
    {"deleteLocallyDeletedOnServer", "Lokal gelöschte Dateien jetzt vom Server löschen", FileList, "", false, ""},
    {"verifyServer", "Server prüfen", FileList, "", false, "Die Dateiliste mit den Dateien auf dem Server vergleichen"},
    {"setPermissionsOfMarked", "Ändere jetzt auf dem Server die Attribute aller markierten Dateien...", FileList, "", false, ""},
    {"treatAsSent", "behandeln wie gesendet", FileList, "", false, ""},
    {"treatAsNotSent", "behandeln wie nicht gesendet", FileList, "", false, ""},
    {"removeMarkedEntries", "alle markierten Einträge", FileList, "", false, ""},
    {"deleteListedLocally", "lokal", FileList, "", false, "Datein nur lokal löschen"},
    {"deleteListedEverywhere", "lokal und vom Server", FileList, "", false, "Dateien lokal und auf dem Server löschen"},
    {"removeLostFiles", "alle lokal gelöschte Dateien", FileList, "", false, "Lokal gelöschte Dateien aus der Liste entfernen"},
    {"removeFolderEntries", "Einträge mit diesem Ordnernamen", FileList, "", false, "Einräge in der Liste mit diesem Ordner werden entfernt"},
    {"selectAll", "Alle auswählen    Strg-A", FileList, "", false, ""},
    {"viewListEntry", "Ansehen - Editieren (Doppelklick)", FileList, "", false, "Datei in Editor laden oder Grafik ansehen"},
    // File list: marking and sorting (not gated)
    {"treatAllAsSent", "Status aller Dateien auf gesendet setzen", Always, "", false, ""},
    {"treatAllAsNotSent", "Status aller Dateien auf nicht gesendet setzen", Always, "", false, ""},
    {"markChangedWithinDays", "Markiere alle Dateien die in den letzten n-Tagen geändert wurden", Always, "", false, ""},
    {"markByExtension", "Markiere alle Dateien mit den Erweiterungen (htm,php..)...", Always, "", false, ""},
    {"sortByState", "Sortiere \"Senden | löschen\" zuerst", Always, "", false, ""},
    {"sortByFileName", "Sortiere nach Dateiname", Always, "", false, ""},
    {"sortByExtension", "Sortiere nach Erweiterung", Always, "", false, ""},
    {"sortMenu", "Sortiere", Always, "", false, ""},
    {"sortList", "Dateiliste sortieren", Always, "", false, ""},
    {"stop", "Stop", Always, "Alt+X", false, "Die laufende Aktion abbrechen"},
    {"hangUpButton", "Modem trennen", Always, "", false, "Die Modem-Verbindung trennen"},
    {"hangUp", "Modem/ISDN-Verbindung trennen", Always, "", false, ""},
    // Program
    {"startMinimized", "minimiert starten", Always, "", true, ""},
    {"minimizeToTray", "in Infobereich minimieren", Always, "", true, ""},
    {"sounds", "Klänge ...", Always, "", false, ""},
    {"desktopLink", "Symbol auf dem Desktop", Always, "", true, ""},
    {"startMenuLink", "Symbol im Startmenü", Always, "", true, ""},
    {"quickLaunchLink", "Symbol in der Schnellstartleiste", Always, "", true, ""},
    {"quit", "beenden", Always, "Alt+F4", false, "Das Programm beenden"},
    // View
    {"showLog", "Protokoll anzeigen", Always, "F10", true, "Das Protokoll ein- oder ausblenden"},
    {"hintsAtPointer", "Hinweise am Mauszeiger", Always, "", true, ""},
    {"fileNamesAtPointer", "Dateinamen am Mauszeiger", Always, "", true, ""},
    {"hintsInStatusBar", "Hinweise in der Statuszeile", Always, "", true, ""},
    {"useSkin", "Design verwenden", Always, "", true, ""},
    {"chooseSkin", "Design Auswahl ...", Always, "", false, ""},
    // Projects
    {"manageProjects", "verwalten ...", Always, "", false, "Projektverwaltung aufrufen"},
    {"loadNoProjectAtStart", "Kein Projekt beim Programmstart laden", Always, "", true, ""},
    // Scheduler
    {"scheduler", "Zeitplaner ...", Always, "", false, ""},
    {"pauseScheduler", "Vorübergehend anhalten", Always, "", true, ""},
    // Logs
    {"manageLogFiles", "verwalten ...", Always, "", false, "Log Dateien ansehen und verwalten."},
    {"viewLog", "in Editor laden ... Doppelklick", Always, "", false, ""},
    {"clearLog", "löschen", Always, "", false, ""},
    {"copyLog", "in Zwischenablage kopieren", Always, "", false, ""},
    // Backup
    {"backupConfiguration", "Speichern der Konfiguration und aller Projekte", Always, "", false, ""},
    {"restoreConfiguration", "Wiederherstellen der Konfiguration und aller Projekte", Always, "", false, ""},
    {"zipSiteFiles", "WinZip aller Dateien der Dateiliste erstellen ...", FileList, "", false, ""},
    // FTP client
    {"startClient", "ftp-client starten", Always, "F9", false, ""},
    {"stopClient", "ftp-client beenden", Always, "Alt+F9", false, ""},
    {"connectToServer", "CON", Always, "", false, ""},
    {"fileListMode", "Loftwing", Always, "", false, ""},
    {"localFollowsServer", "Lokaler Ordner folgt Server-Ordner", Always, "", true, ""},
    {"keepClientConnection", "Verbindung im FTP-Client halten", Always, "", true, ""},
    {"transferModeAuto", "Transfermode AUTO", Always, "", true, ""},
    {"transferModeBinary", "Transfermode BINARY", Always, "", true, ""},
    {"transferModeAscii", "Transfermode ASCII", Always, "", true, ""},
    {"clientDownload", "Markierte Dateien empfangen", Client, "", false, ""},
    {"clientUpload", "Markierte Dateien senden", Client, "", false, ""},
    {"deleteRemote", "Markierte Dateien löschen", Client, "", false, ""},
    {"deleteLocal", "Markierte Dateien löschen", Client, "", false, ""},
    {"synchronizeFolders", "Ordner abgleichen", Client, "", false, "Gleicht den aktuellen Ordner lokal und auf dem Server ab"},
    {"reloadRemote", "Aktualisieren  F5", Client, "", false, ""},
    {"reloadLocal", "Aktualisieren F5", Client, "", false, ""},
    {"localFollowsRemote", "Follow me", Client, "", false, ""},
    {"serverLoginFolder", "Zum Login Ordner", Client, "", false, ""},
    {"sortFoldersByName", "Sortiere nach Name", Client, "", false, ""},
    {"sortFoldersByDate", "Sortiere nach Datum", Client, "", false, ""},
    {"searchServer", "Suche nur Dateien mit", Client, "", false, ""},
    {"serverFolderSize", "Wieviel Platz belegt dieser Ordner?", Client, "", false, ""},
    {"appendUpload", "Rest einer Datei senden", Client, "", false, ""},
    {"resumeDownload", "Rest einer Datei empfangen", Client, "", false, "Den Rest einer Datei empfangen. Bitte lesen Sie hierzu unbedingt die Hilfe!"},
    {"selectAllLocal", "Alle Einträge markieren", Client, "", false, ""},
    {"selectAllServer", "Alle Einträge markieren Strg+A", Client, "", false, ""},
    {"resetLocalTree", "Aktualisieren", Client, "", false, ""},
    {"newLocalFolder", "Neuen Ordner erstellen", Client, "", false, ""},
    {"searchLocal", "Suchen", Client, "F3", false, "Sucht Dateien im markierten Ordner und allen Unterordnern"},
    {"openLocalWith", "Öffnen mit …", Client, "", false, "Öffnet mit dem Programm, das der Desktop dafür vorsieht"},
    {"showLocalInFileManager", "Im Dateimanager zeigen", Client, "", false, ""},
    {"viewLocalFile", "Ansehen - Editieren", Client, "", false, ""},
    {"viewServerFile", "Ansehen - Editieren", Client, "", false, "Datei in den internen Editor laden"},
    {"deleteServerFolders", "Markierte Ordner löschen", Client, "", false, ""},
    {"makeServerFolder", "Neuen Ordner erstellen", Client, "", false, ""},
    {"renameServerFolder", "Markierten Ordner Umbenennen", Client, "", false, ""},
    {"renameServerFile", "Markierte Datei umbenennen", Client, "", false, ""},
    {"serverNamesLowerCase", "Dateinamen in Kleinbuchstaben", Client, "", false, ""},
    {"serverNamesUpperCase", "Dateinamen in Grossbuchstaben", Client, "", false, ""},
    {"serverFilePermissions", "Markierte Dateien Attribute ändern", Client, "", false, ""},
    {"serverFolderPermissions", "Markierten Ordner Attribute ändern", Client, "", false, ""},
    {"serverSystem", "System abfragen", Client, "", false, ""},
    {"serverHelp", "Hilfe abfragen", Client, "", false, ""},
    {"serverCommand", "Eingeben", Client, "", false, ""},
    {"rawServerListing", "Ascii Directory", Client, "", false, ""},
    {"deleteLocalFolder", "Ordner löschen", Client, "", false, "Löscht alle Dateien und Unterordner in dem markierten Ordner!"},
    {"clientTrash", "Papierkorb", Client, "", false, "Ziehen Sie Dateien oder Ordner auf dieses Symbol um diese zu löschen"},
    // Troubleshooting
    {"reachabilityTest", "Ist mein Server erreichbar ?", Always, "", false, ""},
    {"debugLog", "Debugger einschalten", Always, "", true, ""},
    {"firewallSettings", "Windows Firewall Einstellungen", Always, "", false, ""},
    // Info
    {"about", "Info", Always, "", false, ""},
    {"help", "Hilfe zum Programm   F1", Always, "", false, ""},
    {"showHotKeys", "Tastaturbelegung anzeigen", Always, "", false, ""},
    {"screenshot", "Bildschirminhalt als Grafik speichern", Always, "Ctrl+F10", false, ""},
};
// clang-format on

} // namespace

MainActions::MainActions(Workspace &workspace, QWidget *window) : QObject(window), m_workspace(workspace)
{
    for (const ActionSpec &row : kActions) {
        const QString name = QLatin1String(row.name);
        auto *action = new QAction(QString::fromUtf8(row.caption), window);
        action->setObjectName(name);
        action->setCheckable(row.checkable);
        action->setEnabled(false);
        QList<QKeySequence> keys;
        for (const QString &key : QString::fromLatin1(row.shortcuts).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            keys.append(QKeySequence(key));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        const QString hint = QString::fromUtf8(row.hint);
        action->setStatusTip(hint);
        action->setToolTip(hint.isEmpty() ? action->text() : hint);
        window->addAction(action);
        connect(action, &QAction::triggered, this, [this, name] { execute(name); });
        m_entries.insert(name, Entry{action, row.tag, {}});
        m_order.append(action);
    }
}

QAction *MainActions::action(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    Q_ASSERT_X(it != m_entries.cend(), "MainActions::action", qPrintable(name));
    return it != m_entries.cend() ? it->action : nullptr;
}

ActionTag MainActions::tag(const QString &name) const
{
    return m_entries.value(name).tag;
}

QList<QAction *> MainActions::all() const
{
    return m_order;
}

void MainActions::setHandler(const QString &name, std::function<void()> handler)
{
    const auto it = m_entries.find(name);
    Q_ASSERT_X(it != m_entries.end(), "MainActions::setHandler", qPrintable(name));
    if (it == m_entries.end())
        return;
    it->handler = std::move(handler);
    it->action->setEnabled(true);
}

bool MainActions::hasHandler(const QString &name) const
{
    return bool(m_entries.value(name).handler);
}

void MainActions::setEnabledWhen(const QString &name, bool condition)
{
    const auto it = m_entries.constFind(name);
    if (it != m_entries.cend())
        it->action->setEnabled(condition && bool(it->handler));
}

bool MainActions::execute(const QString &name)
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.cend() || !it->handler || !it->action->isEnabled())
        return false;
    if (!m_workspace.actionMayRun(it->tag)) {
        // A refused toggle keeps its old state.
        if (it->action->isCheckable())
            it->action->setChecked(!it->action->isChecked());
        return false;
    }
    const std::function<void()> handler = it->handler;
    handler();
    emit executed(name);
    return true;
}

} // namespace loftwing
