#pragma once

#include "core/filelist/listsorting.h"

#include <QDate>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace loftwing {

class BusyState;
class ChangeCheck;
class FileList;
class ListPresentation;
class Messages;
class RunControl;
class StatusDisplay;
struct FileEntry;
struct ListTotals;

// The hand tools on the file list. They work on the rows the user selected (the selection of
// the list presentation): changing states, removing entries, selecting by age, by extension or by suspicious
// names, sorting, and the texts of the status summary and the tooltips. Every action that
// changes states ends with the status refresh. Nothing here touches files or the server.
class ListActions : public QObject
{
    Q_OBJECT
public:
    ListActions(FileList &list, ListPresentation &presentation, RunControl &runControl, BusyState &busy,
                StatusDisplay &status, Messages &messages, ChangeCheck &check, QObject *parent = nullptr);

    // "Unabhängig vom Prüfergebnis immer senden": the selected entries are deselected and set to
    // "immer senden", except those whose local file is gone.
    void markAlwaysSend();
    // "ignorieren": the same with the state "Ignorieren".
    void markIgnored();
    // "behandeln wie gesendet": the sent text becomes the modification text; state none.
    void treatAsSent();
    // "behandeln wie nicht gesendet": the sent text is emptied; state none, which the refresh then
    // turns into "to send".
    void treatAsNotSent();
    // Select all, then treat as sent / as not sent.
    void treatAllAsSent();
    void treatAllAsNotSent();

    // Removes the selected entries and refreshes the states; returns how many went.
    qsizetype removeSelected();
    // Removes every entry whose local file is gone ("Wurde lokal gelöscht"), without a refresh.
    qsizetype removeLostFiles();
    // With exactly one entry selected: removes every entry of that entry's folder, then refreshes.
    qsizetype removeFolderOfSelected();
    // Selects every entry.
    void selectAll();

    // The local files of the selected entries, as paths below rootFolder, in list order.
    QStringList localPathsOfSelected(const QString &rootFolder) const;
    // "Dateien löschen" / "lokal und vom Server", after the local files were removed: the selected
    // entries are deselected and stay in the list; those whose local file is gone get the state
    // "will be deleted on the server", so that the next upload run deletes their server copies (an
    // entry whose file is still there keeps its state: its server copy is not deleted). Refreshes
    // the states and returns how many were marked.
    qsizetype markSelectedForServerDeletion(const QString &rootFolder);

    // Selection by age, in two steps around the question for the number of days: the first
    // clears the selection and sorts the newest entries to the top (false, and nothing happens,
    // with fewer than two entries); the second selects the entries changed on or after today
    // minus that many days and returns how many it selected.
    bool beginSelectionByAge();
    qsizetype selectChangedWithin(int days, const QDate &today = QDate::currentDate());
    // The answer to "Wie viele Tage ?": a non-negative whole number, else nothing.
    static std::optional<int> daysFromAnswer(const QString &answer);
    // The message after a selection by age that found entries.
    static QString selectionByAgeText(qsizetype count);

    // Selection by extension, in two steps around the choice: the distinct extensions of all
    // entry names (with their dot, letter case kept, sorted), then the selection of the entries
    // with one of the taken extensions; returns how many it selected.
    QStringList collectExtensions();
    qsizetype selectByExtensions(const QStringList &taken);
    // The extension of an entry name, from the last dot of the file name on; empty when none.
    static QString extensionOf(const QString &entryName);

    // Selects the entries whose folder or file name holds characters that UNIX servers may
    // refuse, and reports the result. Returns the number of selected entries; nothing happens
    // while the list is not shown.
    qsizetype selectDoubtfulNames();
    // True when the entry's server folder or file name needs a look.
    static bool nameNeedsCheck(const QString &entryName);

    // A click on a column header: the same column again flips the direction, another column
    // keeps it. Counts as a change of the list.
    void sortByColumn(int column);
    // "Sortiere nach Dateiname" / "Sortiere nach Erweiterung": ascending, no header arrow.
    void sortByFileName();
    void sortByExtension();
    // "Sortiere \"Senden | löschen\" zuerst".
    void sortWorkFirst();
    // "Sortiere", "Dateiliste sortieren": how sorting works.
    void showSortInfo();

    // The status summary of the list header's button. bytesSentInRun is what the running upload
    // has sent so far (0 when none runs).
    void showStatusSummary(qint64 bytesSentInRun = 0);
    static QString statusSummaryText(qsizetype entryCount, const ListTotals &totals, qint64 bytesSentInRun,
                                     const QLocale &locale = QLocale());

    // The tooltip of an entry: its local path and its modification time.
    static QString tooltipText(const QString &rootFolder, const FileEntry &entry);

signals:
    // The file list should get the keyboard focus.
    void listFocusRequested();

private:
    // Deselects the selected entries and changes each through the function; then the refresh.
    void changeSelected(const std::function<void(FileEntry &)> &change);
    // Sorts the list and keeps the selected entries selected.
    void sortKeepingSelection(listsorting::Key key, bool descending);
    // Sorts the selected entries to the top and scrolls there.
    void sortSelectedFirst();

    FileList &m_list;
    ListPresentation &m_presentation;
    RunControl &m_runControl;
    BusyState &m_busy;
    StatusDisplay &m_status;
    Messages &m_messages;
    ChangeCheck &m_check;
};

} // namespace loftwing
