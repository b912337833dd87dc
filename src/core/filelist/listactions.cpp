/*
 * Carries out the user's commands on the file list, working on the rows selected in the
 * presentation. State changes copy each selected entry, change it and write it back inside one
 * FileList::BulkEdit, and then ChangeCheck::refreshStates runs; removals hand removeRows one flag
 * per row. The selections by age, extension or name scan the list and select the matching rows,
 * and the latter two then sort the selected rows to the top. The sort commands set the
 * presentation's sort state and emit its signals, and the static helpers build the message texts.
 */
#include "core/filelist/listactions.h"

#include "core/base/busyguard.h"
#include "core/base/messages.h"
#include "core/base/pathtext.h"
#include "core/base/runcontrol.h"
#include "core/base/statusdisplay.h"
#include "core/base/textforms.h"
#include "core/filelist/changecheck.h"
#include "core/filelist/filelist.h"
#include "core/filelist/listpresentation.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace loftwing {

namespace {

// The folder part of an entry name, up to and including its last backslash: "..\bilder\".
QStringView folderOf(const QString &entryName)
{
    // With no backslash lastIndexOf gives -1, so the view is empty.
    return QStringView(entryName).left(entryName.lastIndexOf(QLatin1Char('\\')) + 1);
}

// The date of a modification text "dd.mm.yyyy-hh:mm:ss" as "yyyymmdd"; empty when the text is
// too short to hold one.
QString dateKey(const QString &timestamp)
{
    if (timestamp.size() < 10)
        return {};
    // Year, month, day are joined in that order, so two keys compare as text in the order of their
    // dates.
    return timestamp.mid(6, 4) + timestamp.mid(3, 2) + timestamp.left(2);
}

bool isPlainNameCharacter(QChar c)
{
    // Only ASCII letters, digits and "-", "." and "_": a blank or an umlaut fails.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
        || c == u'.' || c == u'_';
}

} // namespace

ListActions::ListActions(FileList &list, ListPresentation &presentation, RunControl &runControl, BusyState &busy,
                         StatusDisplay &status, Messages &messages, ChangeCheck &check, QObject *parent)
    : QObject(parent), m_list(list), m_presentation(presentation), m_runControl(runControl), m_busy(busy),
      m_status(status), m_messages(messages), m_check(check)
{
}

// ---------------------------------------------------------------------------------------------
// States

void ListActions::changeSelected(const std::function<void(FileEntry &)> &change)
{
    FileList &list = m_list;
    ListSelection &selection = m_presentation.selection();
    // The rows are copied out before the selection is cleared.
    const std::vector<qsizetype> rows = selection.selectedRows();
    selection.clear();
    {
        // The edit lives in its own block so that it is over before refreshStates runs.
        FileList::BulkEdit edit(list);
        for (const qsizetype row : rows) {
            // Rows outside the list are passed over.
            if (row < 0 || row >= edit.size())
                continue;
            FileEntry entry = edit.at(row);
            change(entry);
            edit.set(row, std::move(entry));
        }
    }
    m_check.refreshStates();
}

void ListActions::markAlwaysSend()
{
    changeSelected([](FileEntry &entry) {
        // An entry whose local file is gone keeps its state.
        if (entry.state != EntryState::DeletedLocally)
            entry.state = EntryState::AlwaysSend;
    });
}

void ListActions::markIgnored()
{
    changeSelected([](FileEntry &entry) {
        if (entry.state != EntryState::DeletedLocally)
            entry.state = EntryState::Ignored;
    });
}

void ListActions::treatAsSent()
{
    changeSelected([](FileEntry &entry) {
        entry.sentText = entry.modifiedText;
        entry.state = EntryState::UpToDate;
    });
}

void ListActions::treatAsNotSent()
{
    changeSelected([](FileEntry &entry) {
        entry.sentText.clear();
        entry.state = EntryState::UpToDate;
    });
}

void ListActions::selectAll()
{
    // One row number for each entry, 0 up to size minus 1.
    std::vector<qsizetype> rows(size_t(m_list.size()));
    std::iota(rows.begin(), rows.end(), qsizetype(0));
    m_presentation.selection().select(rows);
}

void ListActions::treatAllAsSent()
{
    // treatAsSent reads the selection selectAll just made, then clears it.
    selectAll();
    treatAsSent();
}

void ListActions::treatAllAsNotSent()
{
    selectAll();
    treatAsNotSent();
}

// ---------------------------------------------------------------------------------------------
// Removals: the entries leave the list only; files and server copies stay.

qsizetype ListActions::removeSelected()
{
    FileList &list = m_list;
    ListSelection &selection = m_presentation.selection();
    // One flag per row; with none set nothing is cleared or refreshed and 0 is returned.
    const std::vector<bool> flags = selection.flags(list.size());
    if (std::find(flags.begin(), flags.end(), true) == flags.end())
        return 0;
    selection.clear();
    const qsizetype removed = list.removeRows(flags);
    m_check.refreshStates();
    return removed;
}

QStringList ListActions::localPathsOfSelected(const QString &rootFolder) const
{
    // The root is made to end in "/" before the entry's path is appended.
    const QString root = rootFolder.endsWith(u'/') ? rootFolder : rootFolder + u'/';
    QStringList paths;
    for (const qsizetype row : m_presentation.selection().selectedRows()) {
        if (row >= 0 && row < m_list.size())
            paths.append(root + pathtext::unixFullName(m_list.at(row).entryName));
    }
    return paths;
}

qsizetype ListActions::markSelectedForServerDeletion(const QString &rootFolder)
{
    const QString root = rootFolder.endsWith(u'/') ? rootFolder : rootFolder + u'/';
    ListSelection &selection = m_presentation.selection();
    const std::vector<qsizetype> rows = selection.selectedRows();
    selection.clear();
    qsizetype marked = 0;
    {
        FileList::BulkEdit edit(m_list);
        for (const qsizetype row : rows) {
            if (row < 0 || row >= edit.size())
                continue;
            FileEntry entry = edit.at(row);
            // An entry whose local file still exists is neither changed nor counted.
            if (QFileInfo::exists(root + pathtext::unixFullName(entry.entryName)))
                continue;
            entry.state = EntryState::DeleteOnServer;
            edit.set(row, std::move(entry));
            ++marked;
        }
    }
    m_check.refreshStates();
    return marked;
}

qsizetype ListActions::removeLostFiles()
{
    m_presentation.selection().clear();
    // The selection is cleared because the rows shift; unlike the other removals, no refresh
    // follows.
    return m_list.removeIf([](const FileEntry &entry) { return entry.state == EntryState::DeletedLocally; });
}

qsizetype ListActions::removeFolderOfSelected()
{
    FileList &list = m_list;
    ListSelection &selection = m_presentation.selection();
    const std::vector<qsizetype> rows = selection.selectedRows();
    // Exactly one row, and inside the list, else a message and nothing removed.
    if (rows.size() != 1 || rows.front() < 0 || rows.front() >= list.size()) {
        m_messages.showInformation(QStringLiteral("Es darf (muss) nur ein Eintrag markiert sein"), 10);
        return 0;
    }
    // The command is offered as "Einträge mit diesem Ordnernamen" with the hint that the entries
    // of this folder are removed, so it compares folders: every entry directly in the selected
    // entry's folder goes (letter case ignored, as everywhere names are compared; subfolders
    // stay). Comparing the status texts instead would remove, say, every "Ignorieren" entry of
    // the whole list, which is not what anyone choosing this caption expects.
    const QString folder = folderOf(list.at(rows.front()).entryName).toString();
    // The selected entry lies in its own folder, so at least it is removed.
    std::vector<bool> flags(size_t(list.size()), false);
    for (qsizetype row = 0; row < list.size(); ++row)
        flags[size_t(row)] = folderOf(list.at(row).entryName).compare(folder, Qt::CaseInsensitive) == 0;
    selection.clear();
    const qsizetype removed = list.removeRows(flags);
    m_check.refreshStates();
    return removed;
}

// ---------------------------------------------------------------------------------------------
// Selection by age

bool ListActions::beginSelectionByAge()
{
    FileList &list = m_list;
    // With fewer than two entries nothing is cleared or sorted.
    if (list.size() < 2)
        return false;
    m_presentation.selection().clear();
    ListSortState &state = m_presentation.sortState();
    state.column = listsorting::ByModified;
    state.descending = true;
    state.arrowShown = true;
    // Newest first, which selectChangedWithin relies on to stop at the first older entry.
    listsorting::sort(list, listsorting::ByModified, true);
    emit m_presentation.sortStateChanged();
    emit m_presentation.scrollToTopRequested();
    return true;
}

qsizetype ListActions::selectChangedWithin(int days, const QDate &today)
{
    const FileList &list = m_list;
    // Both keys are eight digits, so comparing them as text orders them by date; days 0 gives
    // today's date, selecting only entries of today.
    const QString limit = today.addDays(-qint64(days)).toString(QStringLiteral("yyyyMMdd"));
    std::vector<qsizetype> rows;
    for (qsizetype row = 0; row < list.size(); ++row) {
        // The list is sorted newest first, so the first entry older than the limit ends the scan;
        // an entry with too short a text has an empty key, which is less than any limit, and ends
        // it too.
        if (dateKey(list.at(row).modifiedText) < limit)
            break;
        rows.push_back(row);
    }
    m_presentation.selection().select(rows);
    return qsizetype(rows.size());
}

std::optional<int> ListActions::daysFromAnswer(const QString &answer)
{
    bool ok = false;
    // Blanks around the number are dropped; "-1" or "abc" yield nothing.
    const int days = answer.trimmed().toInt(&ok);
    if (!ok || days < 0)
        return std::nullopt;
    return days;
}

QString ListActions::selectionByAgeText(qsizetype count)
{
    return QString::number(count)
        + QStringLiteral(" Treffer.\r\rWählen Sie aus dem Kontextmenü oder aus dem Menü \"Aktionen\"\r"
                         "wie die Dateien behandelt werden sollen.");
}

// ---------------------------------------------------------------------------------------------
// Selection by extension

QString ListActions::extensionOf(const QString &entryName)
{
    // A dot in a folder lies before nameStart and gives no extension; for "..\x\.htaccess"
    // nameStart and the dot are both 5, so the extension is ".htaccess".
    const qsizetype nameStart = entryName.lastIndexOf(QLatin1Char('\\')) + 1;
    const qsizetype dot = entryName.lastIndexOf(QLatin1Char('.'));
    return dot < nameStart ? QString() : entryName.mid(dot);
}

QStringList ListActions::collectExtensions()
{
    BusyGuard busy(m_busy);
    QSet<QString> seen;
    for (const FileEntry &entry : m_list.entries()) {
        const QString extension = extensionOf(entry.entryName);
        if (!extension.isEmpty())
            seen.insert(extension);
    }
    // A set has no order, so the extensions are sorted, by QString's comparison, which respects
    // case.
    QStringList extensions(seen.cbegin(), seen.cend());
    std::sort(extensions.begin(), extensions.end());
    return extensions;
}

qsizetype ListActions::selectByExtensions(const QStringList &taken)
{
    BusyGuard busy(m_busy);
    ListSelection &selection = m_presentation.selection();
    selection.clear();
    // Extensions must match exactly, letter case included.
    const QSet<QString> wanted(taken.cbegin(), taken.cend());
    const FileList &list = m_list;
    std::vector<qsizetype> rows;
    for (qsizetype row = 0; row < list.size(); ++row) {
        const QString extension = extensionOf(list.at(row).entryName);
        if (!extension.isEmpty() && wanted.contains(extension))
            rows.push_back(row);
    }
    // When none match, the selection stays cleared and no message is shown.
    if (rows.empty())
        return 0;
    selection.select(rows);
    sortSelectedFirst();
    QString text = QString::number(qsizetype(rows.size())) + QStringLiteral(" Dateien mit der Erweiterung \r\r");
    for (const QString &extension : taken)
        text += extension + QStringLiteral("\r\n");
    text += QStringLiteral("\r\r markiert");
    m_messages.showInformation(text, 5);
    return qsizetype(rows.size());
}

// ---------------------------------------------------------------------------------------------
// Name check

bool ListActions::nameNeedsCheck(const QString &entryName)
{
    const QString folder = pathtext::unixFolder(entryName);
    // Slashes may separate the folders; every other character of the folder part must be a plain
    // one.
    if (!std::all_of(folder.cbegin(), folder.cend(), [](QChar c) { return c == u'/' || isPlainNameCharacter(c); }))
        return true;
    const QString name = pathtext::unixFileName(entryName);
    // An empty file name also counts as needing a look.
    return name.isEmpty() || !std::all_of(name.cbegin(), name.cend(), isPlainNameCharacter);
}

qsizetype ListActions::selectDoubtfulNames()
{
    // When the list is not shown, neither the abort flag nor the selection is touched.
    if (!m_presentation.isShown())
        return 0;
    AbortFlag &abort = m_runControl.abortFlag();
    // Cleared first so that an earlier abort does not stop this scan; a set flag ends the loop
    // early, and the rows found so far are still selected.
    abort.clear();
    ListSelection &selection = m_presentation.selection();
    selection.clear();
    QElapsedTimer timer;
    timer.start();

    const FileList &list = m_list;
    std::vector<qsizetype> rows;
    for (qsizetype row = 0; row < list.size() && !abort.isSet(); ++row) {
        if (nameNeedsCheck(list.at(row).entryName))
            rows.push_back(row);
    }
    selection.select(rows);
    m_status.showStatus(QString::asprintf("%d Dateien geprüft in %g Sekunden", int(list.size()),
                                          double(timer.elapsed()) / 1000.0),
                        true);
    emit listFocusRequested();

    if (rows.empty()) {
        m_messages.showInformation(QStringLiteral("Keine Fehler gefunden."));
    } else {
        sortSelectedFirst();
        m_messages.showInformation(QStringLiteral("Die ") + QString::number(qsizetype(rows.size()))
                         + QStringLiteral(" markierten Dateien in der Dateiliste sollten überprüft werden.\r"
                                          "Unter UNIX sind nur folgende Zeichen erlaubt :\r\r"
                                          " A..Z a..z 0..9 .-_\r\r"
                                          "Bei vielen Servern ist auch das Blank wie bei \"meine Datei.htm\" "
                                          "nicht erlaubt!"));
    }
    // Cleared again so that an abort during this scan does not reach the next action.
    abort.clear();
    return qsizetype(rows.size());
}

// ---------------------------------------------------------------------------------------------
// Sorting

void ListActions::sortKeepingSelection(listsorting::Key key, bool descending)
{
    FileList &list = m_list;
    ListSelection &selection = m_presentation.selection();
    // The sort is given the selection as flags, and what it returns is selected again, so the
    // selected entries stay selected after reordering.
    selection.select(listsorting::sort(list, key, descending, selection.flags(list.size())));
}

void ListActions::sortSelectedFirst()
{
    // With fewer than two entries the sort state is left unchanged.
    if (m_list.size() < 2)
        return;
    m_presentation.sortState().descending = true;
    m_presentation.sortState().arrowShown = false;
    sortKeepingSelection(listsorting::BySelection, true);
    emit m_presentation.sortStateChanged();
    emit m_presentation.scrollToTopRequested();
}

void ListActions::sortByColumn(int column)
{
    FileList &list = m_list;
    // Columns outside ByName to ByTransfer are ignored.
    if (list.size() < 2 || column < listsorting::ByName || column > listsorting::ByTransfer)
        return;
    ListSortState &state = m_presentation.sortState();
    // The same column again flips the direction; a new column keeps the current one.
    if (state.column == column)
        state.descending = !state.descending;
    state.column = column;
    state.arrowShown = true;
    sortKeepingSelection(listsorting::Key(column), state.descending);
    // Of the sort commands, only a column click marks the list changed.
    list.markChanged();
    emit m_presentation.sortStateChanged();
    emit m_presentation.scrollToTopRequested();
}

void ListActions::sortByFileName()
{
    // Unlike the column sort, this runs even with fewer than two entries and does not scroll.
    m_presentation.sortState().descending = false;
    m_presentation.sortState().arrowShown = false;
    sortKeepingSelection(listsorting::ByFileName, false);
    emit m_presentation.sortStateChanged();
}

void ListActions::sortByExtension()
{
    m_presentation.sortState().descending = false;
    m_presentation.sortState().arrowShown = false;
    sortKeepingSelection(listsorting::ByExtension, false);
    emit m_presentation.sortStateChanged();
}

void ListActions::sortWorkFirst()
{
    // The work-first sort is left entirely to ChangeCheck.
    m_check.sortWorkFirst();
}

void ListActions::showSortInfo()
{
    m_messages.showInformation(
        QStringLiteral("Um die Liste zu sortieren klicken Sie bitte auf eine Spalte wie \"Name\", \"Status\", "
                       "\"Größe\".\r\rBei jedem Klick auf die selbe Spalte wechselt die Sortierfolge (auf/ab)."
                       "\r\rEin Menü zum Sortieren erreichen Sie mit einem Klick der rechten Maustaste auf eine "
                       "der Spalten."),
        10);
}

// ---------------------------------------------------------------------------------------------
// Summary and tooltip

QString ListActions::statusSummaryText(qsizetype entryCount, const ListTotals &totals, qint64 bytesSentInRun,
                                       const QLocale &locale)
{
    QString text = QStringLiteral("Status der Dateiliste                    \r\r");
    // With no entries the count and size are left out.
    if (entryCount > 0) {
        text += QString::number(entryCount) + QStringLiteral(" Dateien ");
        if (totals.listBytes > 0)
            text += QStringLiteral("mit ") + textforms::sizeWithUnit(totals.listBytes, locale) + QLatin1Char(' ');
    }
    if (totals.filesToSend > 0)
        text += QStringLiteral("\r\r") + QString::number(totals.filesToSend) + QStringLiteral("  Dateien senden");
    if (totals.filesToDelete > 0)
        text += QStringLiteral("\r\r") + QString::number(totals.filesToDelete) + QStringLiteral("  Dateien löschen");
    // The rest to send is bytesToSend minus bytesSentInRun: 1000 and 400 show 600; when both are
    // equal the line is left out.
    if (totals.bytesToSend > 0 && totals.bytesToSend != bytesSentInRun)
        text += QStringLiteral("\r\rzu senden ") + textforms::sizeWithUnit(totals.bytesToSend - bytesSentInRun, locale);
    // The number of tasks is files to send plus files to delete and is shown even when it is 0.
    text += QStringLiteral("\r\r") + QString::number(totals.filesToSend + totals.filesToDelete)
        + QStringLiteral(" Aufgaben zu erledigen");
    return text;
}

void ListActions::showStatusSummary(qint64 bytesSentInRun)
{
    const FileList &list = m_list;
    m_messages.showInformation(statusSummaryText(list.size(), list.totals, bytesSentInRun), 10);
}

QString ListActions::tooltipText(const QString &rootFolder, const FileEntry &entry)
{
    // rootFolder is joined as it is, without the slash localPathsOfSelected adds.
    return rootFolder + pathtext::unixFullName(entry.entryName) + QStringLiteral("\nvom: ") + entry.modifiedText;
}

} // namespace loftwing
