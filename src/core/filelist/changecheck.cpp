/*
 * Sets each file-list entry's upload state and the list's totals. refreshStates works from the
 * stored size and time texts alone. checkForChanges reads each entry's local file, with the stats
 * gathered ahead on worker threads by ParallelStat, and takes a disk spelling that differs only in
 * letter case. It asks SentContentTracker whether an up-to-date file still holds what was sent.
 * Entry edits go through a FileList::BulkEdit scope, and sortWorkFirst runs only after that scope
 * has closed.
 */
#include "core/filelist/changecheck.h"

#include "core/base/busyguard.h"
#include "core/base/filedigest.h"
#include "core/base/messages.h"
#include "core/base/pathtext.h"
#include "core/base/responsiveloop.h"
#include "core/base/runcontrol.h"
#include "core/base/statusdisplay.h"
#include "core/base/textforms.h"
#include "core/filelist/filelist.h"
#include "core/filelist/lettercaseresolver.h"
#include "core/filelist/listpresentation.h"
#include "core/filelist/listsorting.h"
#include "core/filelist/localfilefacts.h"
#include "core/filelist/newfilesearch.h"
#include "core/filelist/parallelstat.h"
#include "core/filelist/sentcontenttracker.h"
#include "core/projects/loadedproject.h"

#include <QElapsedTimer>

#include <cmath>
#include <optional>

namespace loftwing {

ChangeCheck::ChangeCheck(const ListUpdateContext &context, Messages &messages)
    : m_context(context), m_messages(messages)
{
}

void ChangeCheck::refreshStates()
{
    FileList &list = m_context.list;
    ListTotals &totals = list.totals;
    // The totals are announced once emptied before the rows are rewritten, then again with the new
    // sums after the edit scope.
    totals = {};
    m_context.presentation.announceTotals();
    {
        FileList::BulkEdit edit(list);
        for (qsizetype row = 0; row < edit.size(); ++row) {
            FileEntry entry = edit.at(row);
            // The size comes from the entry's stored text, not from the disk.
            const qint64 size = textforms::sizeOfText(entry.sizeText);
            totals.listBytes += size;
            // Only UpToDate entries are moved. A Changed entry whose texts match again stays
            // Changed.
            if (entry.state == EntryState::UpToDate && entry.modifiedText != entry.sentText)
                entry.state = EntryState::Changed;
            if (isToSend(entry.state)) {
                ++totals.filesToSend;
                totals.bytesToSend += size;
            } else if (entry.state == EntryState::DeleteOnServer) {
                ++totals.filesToDelete;
            }
            entry.statusText = statusTextOf(entry.state);
            edit.set(row, std::move(entry));
        }
    }
    m_context.presentation.announceTotals();
    // With nothing to send or delete, the rows keep their current order.
    if (totals.filesToSend > 0 || totals.filesToDelete > 0)
        sortWorkFirst();
}

qsizetype ChangeCheck::restoreReturnedFiles()
{
    const QString root = m_context.project.rootFolder;
    // Without a project folder there is no local file to look for, so nothing is restored.
    if (root.isEmpty())
        return 0;
    FileList &list = m_context.list;
    qsizetype restored = 0;
    {
        FileList::BulkEdit edit(list);
        for (qsizetype row = 0; row < edit.size(); ++row) {
            const FileEntry &current = edit.at(row);
            if (current.state != EntryState::DeletedLocally && current.state != EntryState::DeleteOnServer)
                continue;
            // Each file is looked up here directly, one after the other, not through ParallelStat.
            const LocalFileFacts file = LocalFileFacts::of(root + pathtext::unixFullName(current.entryName));
            if (!file.exists)
                continue;
            FileEntry entry = current;
            entry.sizeText = textforms::sizeText(quint64(file.size));
            entry.modifiedText = textforms::fileTimestamp(file.modifiedSeconds);
            // Only the sent time text decides, and no content digest is read. A file that came
            // back with a new time counts as changed.
            entry.state = entry.modifiedText == entry.sentText ? EntryState::UpToDate : EntryState::Changed;
            edit.set(row, std::move(entry));
            ++restored;
        }
    }
    if (restored > 0) {
        m_context.status.showStatus(
            QStringLiteral("%1 Dateien sind lokal wieder vorhanden und werden nicht auf dem Server gelöscht").arg(restored),
            true);
        // Recomputes the totals from the new states and re-sorts when there is work.
        refreshStates();
    }
    return restored;
}

void ChangeCheck::sortWorkFirst()
{
    FileList &list = m_context.list;
    // An empty or one-row list has nothing to sort.
    if (list.size() < 2)
        return;
    ListSelection &selection = m_context.presentation.selection();
    m_context.presentation.sortState().descending = true;
    m_context.presentation.sortState().arrowShown = false;
    // The selection's flags go through the sort, and what it returns is selected again, so the
    // selection follows the moved rows.
    selection.select(listsorting::sort(list, listsorting::ByState, true, selection.flags(list.size())));
    emit m_context.presentation.sortStateChanged();
    emit m_context.presentation.scrollToTopRequested();
}

bool ChangeCheck::checkForChanges()
{
    FileList &list = m_context.list;
    // An empty list counts as checked, not stopped, and its totals are left as they are.
    if (list.isEmpty())
        return true;
    m_context.presentation.selection().clear();
    AbortFlag &abort = m_context.runControl.abortFlag();
    // Cleared at the start and again at the end, so an abort from an earlier run or from this one
    // does not carry over.
    abort.clear();
    BusyGuard busy(m_context.busy);
    ListTotals &totals = list.totals;
    totals = {};
    m_context.status.setProgress(0, true);
    QElapsedTimer timer;
    timer.start();

    const LoadedProject &project = m_context.project;
    const QString root = project.rootFolder;
    const bool autoDelete = project.config.autoDeleteLost;
    SentContentTracker sentContent(m_context.digests);
    qsizetype restamped = 0;
    const qsizetype count = list.size();
    // The percentage shown for the entry at row.
    const auto percentAt = [count](qsizetype row) {
        // For 5 entries, row 2 shows round(100 × 2 / 4) = 50 and the last row shows 100. A single
        // entry always shows 0.
        return count > 1 ? int(std::lround(100.0 * double(row) / double(count - 1))) : 0;
    };
    int shownProgress = 0;
    const auto showProgress = [&](qsizetype row) {
        const int progress = percentAt(row);
        // The bar only moves forward, so it is updated at most once for each percent.
        if (progress > shownProgress) {
            shownProgress = progress;
            m_context.status.setProgress(progress, true);
        }
    };

    // The local facts of the entries are gathered on worker threads ahead of the decisions,
    // which this thread takes one entry after the other, as always.
    std::vector<QString> names;
    // Without a root, ParallelStat gets no names and is never started.
    if (!root.isEmpty()) {
        names.reserve(size_t(count));
        for (const FileEntry &entry : list.entries())
            names.push_back(entry.entryName);
    }
    ParallelStat localFacts(root, std::move(names));
    const WaitHook &waitHook = m_context.runControl.waitHook();
    // Runs while this thread waits for a worker's result. It keeps the host responsive through the
    // hook and stops the workers once an abort is set.
    const auto whileWaiting = [&] {
        if (waitHook)
            waitHook();
        if (abort.isSet())
            localFacts.stop();
    };
    if (!root.isEmpty())
        localFacts.start();
    bool stopped = false;
    // Only entries that are not found as spelled need the folders' spellings.
    std::optional<LetterCaseResolver> resolver;
    ResponsiveLoop responsive(waitHook);
    {
        FileList::BulkEdit edit(list);
        for (qsizetype row = 0; row < count && row < edit.size() && !stopped; ++row) {
            showProgress(row);
            FileEntry entry = edit.at(row);
            const EntryState stateBefore = entry.state;
            // When the wait fails, this entry and every later one keep their old state. The totals
            // then hold only the rows done so far.
            if (!root.isEmpty() && !localFacts.waitFor(row, whileWaiting)) {
                stopped = true;
                break;
            }
            LocalFileFacts file = root.isEmpty() ? LocalFileFacts{} : localFacts.factsOf(row, entry.entryName);
            QString respelled;
            // The resolver reads the folders' spellings once per check, and only when some entry
            // is not found as spelled.
            if (!file.exists && !root.isEmpty()) {
                if (!resolver)
                    resolver.emplace(root);
                respelled = resolver->respelled(entry.entryName);
                if (!respelled.isEmpty())
                    file = LocalFileFacts::of(root + pathtext::unixFullName(respelled));
            }
            if (file.exists) {
                const QString modified = textforms::fileTimestamp(file.modifiedSeconds);
                // The entry takes the disk's spelling. Its sent text is cleared, so it no longer
                // matches any earlier sending and counts as changed.
                if (!respelled.isEmpty() && respelled != entry.entryName) {
                    entry.entryName = respelled;
                    entry.sizeText = textforms::sizeText(quint64(file.size));
                    entry.modifiedText = modified;
                    entry.sentText.clear();
                    entry.state = EntryState::Changed;
                } else if (entry.state == EntryState::UpToDate) {
                    // The content decides; the time and size only tell which files to read.
                    const auto path = [&] { return root + pathtext::unixFullName(entry.entryName); };
                    // The path is passed as a function, so it is built only if the tracker calls
                    // it.
                    if (!sentContent.holdsSentContent(entry, path, file.stamp, modified)) {
                        entry.state = EntryState::Changed;
                        entry.sizeText = textforms::sizeText(quint64(file.size));
                        entry.modifiedText = modified;
                    } else if (modified != entry.sentText) {
                        entry.sizeText = textforms::sizeText(quint64(file.size));
                        entry.modifiedText = modified;
                        entry.sentText = modified;
                        ++restamped;
                    }
                } else if (modified != entry.sentText) {
                    entry.sizeText = textforms::sizeText(quint64(file.size));
                    entry.modifiedText = modified;
                }
                // Counts the disk size, and only for files that exist. refreshStates instead sums
                // the stored size text of every entry.
                totals.listBytes += file.size;
                // The file is there again (moved away and back, a drive mounted again): it is
                // compared like any other entry and never deleted on the server.
                if (entry.state == EntryState::DeletedLocally || entry.state == EntryState::DeleteOnServer)
                    entry.state = modified == entry.sentText ? EntryState::UpToDate : EntryState::Changed;
                if (isToSend(entry.state)) {
                    ++totals.filesToSend;
                    totals.bytesToSend += file.size;
                } else if (entry.state == EntryState::DeleteOnServer) {
                    ++totals.filesToDelete;
                }
            } else {
                // A missing file keeps its old size and time texts. The project setting alone
                // decides whether it is deleted on the server.
                entry.state = autoDelete ? EntryState::DeleteOnServer : EntryState::DeletedLocally;
                if (autoDelete)
                    ++totals.filesToDelete;
            }
            entry.statusText = statusTextOf(entry.state);
            // Only a state change sets the flag here. Restamps and digest changes are added after
            // the loop.
            m_needsSaving = m_needsSaving || entry.state != stateBefore;
            edit.set(row, std::move(entry));
            responsive.step();
            // Abort is checked after the entry has been written back, so the entry in hand is
            // never lost.
            stopped = abort.isSet();
        }
    }
    // After a stop there is no sort and no timing message. The partial totals are still announced
    // below.
    if (!stopped) {
        if (totals.filesToSend > 0 || totals.filesToDelete > 0)
            sortWorkFirst();
        // %g prints 1234 ms as "1.234 Sekunden".
        m_context.status.showStatus(QString::asprintf("%d Dateien auf Veränderung geprüft in %g Sekunden",
                                                      int(count), double(timer.elapsed()) / 1000.0),
                                    true);
        if (restamped > 0)
            m_context.status.showStatus(
                QStringLiteral("%1 Dateien mit neuer Zeit, aber gleichem Inhalt: nicht gesendet").arg(restamped), true);
    }
    // Times taken over and digests taken are kept with the list.
    if (restamped > 0 || sentContent.digestsChanged()) {
        m_needsSaving = true;
        list.markChanged();
    }
    m_context.presentation.announceTotals();
    abort.clear();
    m_context.status.setProgress(0, false);
    return !stopped;
}

void ChangeCheck::showListIsCurrent()
{
    m_context.presentation.setCaption(QStringLiteral("Automatischer Upload von neuen und geänderten Dateien"),
                                      false);
}

bool ChangeCheck::updateFileList(NewFileSearch &search, bool ask)
{
    const LoadedProject &project = m_context.project;
    // Without a project or its folder, neither the search nor the check runs.
    if (project.name.isEmpty() || !project.rootFolderExists)
        return false;
    search.searchNewFiles(false);
    checkForChanges();
    showListIsCurrent();
    // Without ask the answer is false, so no upload starts.
    if (!ask)
        return false;
    const ListTotals &totals = m_context.list.totals;
    if (totals.filesToSend == 0 && totals.filesToDelete == 0) {
        m_messages.showInformation(QStringLiteral("Es sind weder Dateien zu senden noch zu löschen"), 10);
        return false;
    }
    QString question;
    // With 3 files to send and 2 to delete, the question reads "Es sind 3 Dateien zu senden\nEs
    // sind 2 Dateien zu löschen\nSollen …".
    if (totals.filesToSend > 0)
        question += QStringLiteral("Es sind %1 Dateien zu senden").arg(totals.filesToSend);
    if (totals.filesToDelete > 0)
        question += QStringLiteral("\nEs sind %1 Dateien zu löschen").arg(totals.filesToDelete);
    question += QStringLiteral("\nSollen die Dateien jetzt gesendet bzw. gelöscht werden?");
    // The list shows the changes the question is about before the question comes.
    if (const WaitHook &hook = m_context.runControl.waitHook())
        hook();
    // Only a Yes starts the upload. No, or closing the box, gives false.
    return m_messages.showBox(question, MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
        == MessageResult::Yes;
}

} // namespace loftwing
