/*
 * Runs upload, delete, download and permission batches against the server and writes each result
 * back into the file list. `run` picks the batch by the request's sender, gathers its jobs into
 * `m_jobs` through `jobsFor`, connects, and hands `m_jobs` to `sendJobs`, `deleteJobs` or
 * `downloadJobs`. `sendFiles` and `setPermissionsOfMarked` start batches of their own. `m_running`
 * keeps any of these from starting while another runs. A send batch reads file contents, makes
 * folders and finds the rename mode before the first file goes, on one connection or on a pool of
 * extra ones. Every outcome then lands in `noteSendResult`, and temporary files left on the server
 * are tracked in `m_partialUploads` and stored with the project settings.
 */
#include "core/transfer/uploadrunner.h"

#include "core/base/busystate.h"
#include "core/base/commatext.h"
#include "core/base/messages.h"
#include "core/base/pathtext.h"
#include "core/base/responsiveloop.h"
#include "core/base/runcontrol.h"
#include "core/base/sessionlogbook.h"
#include "core/base/statusdisplay.h"
#include "core/base/textforms.h"
#include "core/client/remotedownload.h"
#include "core/filelist/filelist.h"
#include "core/filelist/listpresentation.h"
#include "core/filelist/newfilesearch.h"
#include "core/filelist/sentcontenttracker.h"
#include "core/ftp/ftpclient.h"
#include "core/sftp/sftpclient.h"
#include "core/ftp/waitcontext.h"
#include "core/projects/loadedproject.h"
#include "core/projects/projectfields.h"
#include "core/projects/storedprojectsettings.h"
#include "core/remote/partialupload.h"
#include "core/remote/remotelisting.h"
#include "core/tools/sounds.h"
#include "core/transfer/atomicupload.h"
#include "core/transfer/serversession.h"
#include "core/transfer/paralleluploadpool.h"
#include "core/transfer/renameprobe.h"
#include "core/transfer/serverreplacecheck.h"
#include "core/transfer/transferprogress.h"
#include "core/transfer/uploadrules.h"

#include <QFileInfo>

#include <algorithm>
#include <deque>
#include <optional>

namespace loftwing {

namespace {

// Asked by `uploadAndDelete` when the totals show nothing to send or delete; a Yes makes `run`
// search the list again after the run has ended.
const QString kNothingToDoQuestion = QStringLiteral(
    "Es sind keine Dateien zu senden oder vom Server zu löschen.\r\r"
    "Soll jetzt nach neuen oder geänderten Dateien gesucht werden?");
const QString kNoMatchingFiles = QStringLiteral("Es gibt keine entsprechenden Dateien in der Dateiliste");
// Shown when no entry is marked for sending or deleting on the server.
const QString kNoJobs = QStringLiteral("?");
// %1 is the number of deletion jobs, %2 the number of entries in the list; a Yes lets the
// deletions go ahead.
const QString kMassDeletionQuestion =
    QStringLiteral("Es sollen %1 von %2 Dateien auf dem Server gelöscht werden. Wurde der lokale Ordner geleert oder "
                   "ist ein Laufwerk nicht verbunden?\r\rTrotzdem löschen?");
// Written to the log instead of asking when the request's mass-deletion policy is neither Allow
// nor Ask.
const QString kMassDeletionRefused =
    QStringLiteral("! Löschen auf dem Server abgebrochen: %1 von %2 Dateien wären gelöscht worden. Ist der lokale "
                   "Ordner leer oder nicht verbunden?");

} // namespace

// `m_check` is built from the same list context and messages the runner uses, so its state
// refreshes and restored files act on the list the runs change.
UploadRunner::UploadRunner(const TransferContext &transfer, const ListUpdateContext &list, Sounds &sounds,
                           Messages &messages, ServerSession &session, TransferProgress &progress, QObject *parent)
    : QObject(parent),
      m_transfer(transfer),
      m_list(list),
      m_sounds(sounds),
      m_messages(messages),
      m_session(session),
      m_progress(progress),
      m_check(list, messages)
{
}

// Returns an empty report without doing anything when the file list is not shown or a run is
// already going. Otherwise it resets the report, runs the chosen batch, and then always goes
// through the same closing steps, whichever branch returned early.
UploadReport UploadRunner::run(const UploadRequest &request)
{
    if (!m_list.presentation.isShown() || m_running)
        return {};
    // Set before any signal goes out, so a slot reacting to `runStarted` cannot start a second
    // run.
    m_running = true;
    m_request = request;
    m_report = {};
    emit runStarted();
    emit uploadEnabledChanged(false);
    // A stop the user asked for in an earlier run must not end this one before it starts.
    m_transfer.runControl.abortFlag().clear();
    m_jobs.clear();
    emit projectListEnabledChanged(false);

    // Only the Upload branch can set this, from the user's answer to `kNothingToDoQuestion`.
    bool searchAfterwards = false;
    switch (request.sender) {
    case UploadSender::SendMarked:
        runCollected(JobSelection::MarkedToSend, [this] {
            sendJobs();
            emit saveEnabled();
        }, kNoJobs);
        break;
    case UploadSender::DeleteMarked:
        runCollected(JobSelection::MarkedToDelete, [this] { deleteJobs(false); }, kNoJobs);
        break;
    case UploadSender::DeleteLocallyDeleted:
        // Entries whose local file is back lose their deletion mark before the jobs are collected,
        // so those files stay on the server.
        m_check.restoreReturnedFiles();
        // The only sender besides Upload that goes through the mass-deletion check; its deletions
        // also remove the entries from the list.
        runCollected(JobSelection::LocallyDeleted, [this] { deleteJobs(true); }, kNoMatchingFiles, true);
        break;
    case UploadSender::DownloadMarked:
        runCollected(JobSelection::MarkedToDownload, [this] {
            downloadJobs();
            emit saveEnabled();
        }, kNoMatchingFiles);
        break;
    case UploadSender::Upload:
        uploadAndDelete(searchAfterwards);
        break;
    }

    // The end, also after an error.
    m_jobs.clear();
    m_list.presentation.announceTotals();
    // Reached after every branch, including those that never connected or stopped at an error.
    m_session.engine().abort();
    if (hooks.modemOff)
        hooks.modemOff();
    m_check.refreshStates();
    emit projectListEnabledChanged(true);
    m_transfer.runControl.abortFlag().clear();
    emit uploadEnabledChanged(true);
    if (m_transfer.runControl.waitHook())
        m_transfer.runControl.waitHook()();
    // Cleared before `runEnded` and `refreshList`, since `refreshList` may call `run` again and
    // would otherwise be turned away by the guard.
    m_running = false;
    // Copied first because a run started by `refreshList` resets `m_report`; the returned report
    // is this run's own.
    const UploadReport report = m_report;
    emit runEnded(report);
    if (searchAfterwards)
        refreshList();
    return report;
}

// Collects the deletions and the files to send, connects only if either remains, sends first and
// deletes afterwards. `searchAfterwards` becomes true only when both totals are zero and the user
// agrees to search.
void UploadRunner::uploadAndDelete(bool &searchAfterwards)
{
    const ListTotals &totals = m_list.list.totals;
    // Totals at or below zero count as nothing to do; in that case no jobs are collected and no
    // connection is made.
    if (totals.filesToSend <= 0 && totals.filesToDelete <= 0) {
        searchAfterwards = m_messages.showBox(kNothingToDoQuestion, MessageKind::Confirmation,
                                                MessageButton::Yes | MessageButton::No)
                           == MessageResult::Yes;
        return;
    }
    // A file that is there again is never deleted on the server, whatever its entry said.
    m_check.restoreReturnedFiles();
    // Decided before connecting: a held-back deletion does not hold up what is to be sent, and
    // with nothing else to do the run does not connect at all.
    m_jobs = jobsFor(JobSelection::ToDelete);
    // `mayDeleteJobs` counts `m_jobs`, so the deletions are collected into it first. A refused or
    // declined mass deletion leaves an empty list, and only the files to send go on.
    TransferList toDelete = !m_jobs.empty() && mayDeleteJobs() ? std::move(m_jobs) : TransferList();
    TransferList toSend = jobsFor(JobSelection::ToSend);
    m_jobs.clear();
    if (toSend.empty() && toDelete.empty())
        return;
    connected();
    // Sending comes before deleting. If the connection breaks during the sends, every deletion job
    // is counted as not tried instead of being attempted.
    for (const bool sending : {true, false}) {
        m_jobs = sending ? std::move(toSend) : std::move(toDelete);
        if (m_jobs.empty())
            continue;
        if (!m_session.canContinue())
            m_report.notTried += int(m_jobs.size());
        else if (sending)
            sendJobs();
        else
            deleteJobs(true);
    }
    m_jobs.clear();
}

// Shared path for the marked-entry senders: collect, tell the user when there is nothing, apply
// the mass-deletion check only when `deletes` is set, then connect and run `work` only if the
// session can continue.
void UploadRunner::runCollected(JobSelection selection, const std::function<void()> &work, const QString &noJobsText,
                                bool deletes)
{
    m_jobs = jobsFor(selection);
    if (m_jobs.empty()) {
        m_messages.showInformation(noJobsText);
        return;
    }
    if (deletes && !mayDeleteJobs())
        return;
    if (connected())
        work();
}

// Returns true when the policy is Allow or the job count is no mass deletion. Otherwise it asks
// (Ask) or logs a refusal (any other policy). Each held-back job is added to `deletionsHeldBack`;
// for example, answering No to 12 jobs adds 12.
bool UploadRunner::mayDeleteJobs()
{
    const qsizetype toDelete = qsizetype(m_jobs.size());
    const qsizetype listed = m_list.list.size();
    // `listed` counts every entry of the list, whatever its state, as `isMassDeletion` expects.
    if (m_request.massDeletion == MassDeletion::Allow || !uploadrules::isMassDeletion(toDelete, listed))
        return true;
    if (m_request.massDeletion == MassDeletion::Ask) {
        const int answer = m_messages.showBox(kMassDeletionQuestion.arg(toDelete).arg(listed), MessageKind::Warning,
                                              MessageButton::Yes | MessageButton::No);
        if (answer == MessageResult::Yes)
            return true;
    } else {
        m_transfer.log.writeToLog(kMassDeletionRefused.arg(toDelete).arg(listed));
    }
    m_report.deletionsHeldBack += int(toDelete);
    return false;
}

// `connectionTried` is set even when connecting fails. `loggedIn` stays true once any connect of
// this run succeeded. The result is whether the session can go on, not the connect call's own
// result.
bool UploadRunner::connected()
{
    m_report.connectionTried = true;
    m_report.loggedIn = m_session.connectToServer() || m_report.loggedIn;
    return m_session.canContinue();
}

void UploadRunner::refreshList()
{
    // A hook set by the caller replaces the built-in search completely.
    if (hooks.refreshList) {
        hooks.refreshList();
        return;
    }
    NewFileSearch search(m_list, m_transfer.log, m_messages, m_check);
    // Only when the search reports a change does a new run start, with a default request. This
    // runs after `m_running` was cleared.
    if (m_check.updateFileList(search, true))
        run({});
}

// Sets the given three-character attribute on every entry marked for sending. Any other length, a
// running batch or no marked entries does nothing. It emits no start or end signals and leaves no
// report.
void UploadRunner::setPermissionsOfMarked(const QString &attribute)
{
    if (attribute.size() != 3 || m_running)
        return;
    m_jobs = jobsFor(JobSelection::MarkedToSend);
    if (m_jobs.empty())
        return;
    m_running = true;
    // Both checks are needed: a successful connect can still leave a session that must not go on.
    if (m_session.connectToServer() && m_session.canContinue())
        setPermissionsOfJobs(attribute);
    m_jobs.clear();
    m_running = false;
}

// The login folder goes to `collectJobs` only while logged in; before a login it gets an empty
// string, and the project's server folder stands in for it.
TransferList UploadRunner::jobsFor(JobSelection selection) const
{
    const bool loggedIn = m_session.isLoggedIn();
    return collectJobs(selection, {m_list.list, m_list.presentation.selection().selectedRows(),
                                   m_transfer.project.rootFolder, m_transfer.project.config.serverFolder,
                                   loggedIn ? m_session.loginFolder() : QString()});
}

// Clears the selection, then selects and announces the entry of `localName`. It returns -1 when
// the path is not below the root folder or the list has no such entry.
qsizetype UploadRunner::showEntryOf(const QString &localName)
{
    m_list.presentation.selection().clear();
    const QString name = uploadrules::entryNameOf(m_transfer.project.rootFolder, localName);
    const qsizetype row = name.isEmpty() ? -1 : m_list.list.find(name);
    if (row >= 0) {
        m_list.presentation.selection().select({row});
        emit entryShown(row);
    }
    return row;
}

// Sends `m_jobs` on one or several connections and ends the batch. The order of the preparing
// steps matters: pages go last, content is read before anything is sent, and folders are made
// before `preparePublishing` probes the first job's folder.
void UploadRunner::sendJobs()
{
    m_transfer.runControl.abortFlag().clear();
    FileList &list = m_list.list;
    // Reset even when there is nothing to send, so no stale byte count stays on display.
    list.totals.listBytes = 0;
    m_progress.totalBytes = 0;
    TransferList &jobs = m_jobs;
    if (jobs.empty())
        return;

    uploadrules::putPagesLast(jobs, m_transfer.project.config.asciiExtensions);
    m_list.presentation.selection().clear();
    m_transfer.busy.beginBusy();
    startProgress();
    readContentOfJobs();
    makeRelativeFolders();
    preparePublishing();

    // No more connections than files.
    const int connections = int(std::min<std::size_t>(std::size_t(connectionsForRun()), jobs.size()));
    if (connections > 1 && m_session.canContinue()) {
        sendJobsInParallel(connections);
    } else {
        // One connection: stops at the first point the session cannot go on, and every job not
        // reached is counted as not tried.
        std::size_t next = 0;
        for (; next < jobs.size() && m_session.canContinue(); ++next)
            sendOnMainConnection(jobs[next], sendsIntoUncheckedFolder(jobs[next]));
        m_report.notTried += int(jobs.size() - next);
    }
    // Stores the temporary files still on the server after all connections are done, so the next
    // run can remove them.
    recordPartialUploads();

    m_list.presentation.selection().clear();
    // A batch with failures ends with the error sound of the run's outcome, not with this one.
    if (m_report.failed == 0 && m_report.notTried == 0)
        m_sounds.playSuccessSound();
    endBatch();
}

// A positive count in the request overrides the project's setting. Either is clamped to the
// allowed range: a request for 0 connections uses the project's value, and one above the maximum
// uses the maximum.
int UploadRunner::connectionsForRun() const
{
    const int wanted = m_request.connections > 0 ? m_request.connections : m_transfer.project.config.parallelTransfers;
    return std::clamp(wanted, projectfields::kMinimumParallelTransfers, projectfields::kMaximumParallelTransfers);
}

// True when at least one folder the job needs was skipped because the list showed it exists and
// has not been checked since. These are the only files that get a second attempt.
bool UploadRunner::sendsIntoUncheckedFolder(const TransferJob &job) const
{
    if (m_uncheckedFolders.isEmpty() || job.remoteFolder.isEmpty())
        return false;
    // Matched case-folded, the same way `makeRelativeFolders` filled `m_uncheckedFolders`.
    const QStringList folders = uploadrules::relativeFolders(TransferList{job}, m_session.loginFolder());
    return std::any_of(folders.cbegin(), folders.cend(),
                       [this](const QString &folder) { return m_uncheckedFolders.contains(folder.toCaseFolded()); });
}

bool UploadRunner::sendsAsText(const QString &localPath) const
{
    // SFTP has no text transfers: every file travels as it is.
    return m_session.speaksFtp()
           && uploadrules::sendsAscii(m_session.transferMode(), m_transfer.project.config.asciiExtensions, localPath);
}

// Sends one job on the main connection. When `mayRetry` is set, the first failure plays no sound:
// the folders the list vouched for are checked, and the file goes once more.
void UploadRunner::sendOnMainConnection(const TransferJob &job, bool mayRetry)
{
    const FileList &list = m_list.list;
    const UploadOrder order = orderFor(job, m_transfer.project.config.deleteBefore);
    // The entry name is taken before sending because the row number may change while the request
    // waits.
    const qsizetype row = showEntryOf(job.localPath);
    const QString entryName = row >= 0 ? list.at(row).entryName : QString();
    m_transfer.status.showStatus(QStringLiteral("Upload : ") + job.localPath);
    bool sent = sendFile(order, false, !mayRetry);
    if (!sent && mayRetry) {
        // The list said the folder exists, but the server may have lost it since: it is
        // checked as any other folder would have been (unless another connection's file did
        // that meanwhile), and the file goes once more.
        if (m_session.canContinue()) {
            // Takes only the folders no other connection has checked meanwhile, so each folder is
            // checked at most once per batch.
            const QStringList folders = takeUncheckedFolders(job);
            if (!folders.isEmpty())
                checkFolders(folders, false);
            m_transfer.status.showStatus(QStringLiteral("Upload : ") + job.localPath);
            sent = sendFile(order, false);
        } else {
            // The first attempt was silent; without a second attempt the failure still gets its
            // sound.
            m_sounds.playErrorSound();
        }
    }
    noteSendResult(entryName, sent);
}

// Writes one send outcome into the list and the report. `filesToSend` drops on every success, even
// when the entry is no longer found. A failure clears the entry's sent time and marks it
// SendFailed, so its folder no longer counts as proven to exist.
void UploadRunner::noteSendResult(const QString &entryName, bool sent)
{
    FileList &list = m_list.list;
    // The row may have moved while the request waited (the window stays usable); find it again.
    const qsizetype current = entryName.isEmpty() ? -1 : list.find(entryName);
    if (sent) {
        ++m_report.sent;
        if (current >= 0)
            markSent(current);
        --list.totals.filesToSend;
        m_list.presentation.announceTotals();
    } else {
        ++m_report.failed;
        if (current >= 0) {
            FileEntry entry = list.at(current);
            entry.sentText.clear();
            entry.setState(EntryState::SendFailed);
            list.update(current, entry);
        }
    }
}

// The id is the job's index in `m_jobs`, which lets `noteOutcome` find the job again when the pool
// reports it.
UploadOrder UploadRunner::orderFor(std::size_t jobIndex) const
{
    UploadOrder order = orderFor(m_jobs[jobIndex], m_transfer.project.config.deleteBefore);
    order.id = jobIndex;
    return order;
}

// Builds an upload order from the project's rules. Text mode follows `sendsAsText`; the attribute
// is looked up only when rules exist. The size check applies only to binary files, since text
// changes size on the way. The rename mode is the one `preparePublishing` found.
UploadOrder UploadRunner::orderFor(const TransferJob &job, bool deleteFirst) const
{
    const ProjectConfig &config = m_transfer.project.config;
    UploadOrder order;
    order.remotePath = job.remotePath;
    order.localPath = job.localPath;
    order.size = job.size;
    order.ascii = sendsAsText(job.localPath);
    order.deleteFirst = deleteFirst;
    order.attribute =
        config.attributeRules.isEmpty() ? QString() : uploadrules::attributeFor(config.attributeRules, job.localPath);
    order.checkSize = config.hostFileSize && !order.ascii;
    order.renameMode = m_renameMode;
    order.page = uploadrules::isPage(config.asciiExtensions, job.localPath);
    return order;
}

// Every job becomes an order up front, and the pool hands them out to the main connection and
// `connections - 1` extra ones. The loop runs until the pool has no work or nothing is left that
// can send, an abort or a closing session stops the pool, and orders never handed out count as not
// tried.
void UploadRunner::sendJobsInParallel(int connections)
{
    const TransferList &jobs = m_jobs;
    std::deque<UploadOrder> orders;
    // The files sent into folders the list vouched for: one of them that fails goes once more
    // after its folders were checked, as on one connection. Their folders may be checked while
    // they are already on their way; they get the second attempt all the same.
    QSet<quint64> mayRetry;
    for (std::size_t index = 0; index < jobs.size(); ++index) {
        orders.push_back(orderFor(index));
        if (sendsIntoUncheckedFolder(jobs[index]))
            mayRetry.insert(index);
    }

    // The extra connections log in as the main connection did, without asking anything again.
    const ExtraConnectionSetup setup = ExtraConnectionSetup::of(m_session, m_transfer.log.debugLinesWanted());

    // The extra connections' lines arrive while the main connection waits, perhaps in a request
    // whose own lines are muted: they are written all the same.
    ParallelUploadPool pool([this](const QString &line) { m_transfer.log.writeDespiteMute(line); },
                            [this](qint64 bytes) {
                                m_progress.onBytesMoved(bytes);
                                m_session.noteOtherConnectionsTraffic(bytes);
                            });
    pool.start(setup, connections - 1, std::move(orders));
    // While the main connection is busy with a file of its own, the extra connections' reports
    // are taken and new orders handed out at each of its waits: they never idle behind a long
    // file here, also where the wait hook runs no event loop (loftwing-cli).
    const WaitHook outerHook = m_transfer.runControl.waitHook();
    // The hook captures `outerHook` and `pool` by reference. This holds only because it is swapped
    // back before `pool.finish`, while both are still alive.
    m_transfer.runControl.setWaitHook([&outerHook, &pool] {
        if (outerHook)
            outerHook();
        pool.serve(0);
    });
    bool mainUsable = true;
    // Outcomes are applied on the main connection's thread of control only: here, and once more
    // after `finish`.
    const auto applyFinished = [&] {
        for (const UploadOutcome &outcome : pool.takeFinished())
            noteOutcome(outcome, pool, mayRetry);
    };
    while (true) {
        if (m_transfer.runControl.abortFlag().isSet() || m_session.isClosing()) {
            pool.stop();
            break;
        }
        applyFinished();
        // A main connection that broke leaves the rest to the extra ones.
        mainUsable = mainUsable && m_session.canContinue();
        UploadOrder order;
        if (mainUsable && pool.takeOrder(order)) {
            // Removing the id from `mayRetry` both reads and uses up the file's right to a second
            // attempt, so no file is retried twice.
            sendOnMainConnection(jobs[order.id], mayRetry.remove(order.id));
            pool.mainOrderFinished();
            pool.serve(0);
            continue;
        }
        // Leaves when every order is done, or when the main connection is unusable and no extra
        // connection is alive to take the rest.
        if (!pool.hasWork() || (!mainUsable && pool.liveConnections() == 0))
            break;
        // Waits one slice for the extra connections, then gives the outer hook its turn as the
        // loop did before the swap.
        pool.serve(ftp::kWaitSliceMs);
        if (outerHook)
            outerHook();
    }
    m_transfer.runControl.setWaitHook(outerHook);
    // Whatever the pool never sent comes back here; the outcomes finished during `finish` are
    // applied right after.
    const std::deque<UploadOrder> left = pool.finish(outerHook);
    applyFinished();
    m_report.notTried += int(left.size());
}

// Applies one extra-connection outcome. Ids beyond `m_jobs` are ignored. A returned order counts
// as not tried. A failed file that may be retried goes back to the pool once, unless an abort was
// asked for; any other outcome is logged and noted in the list.
void UploadRunner::noteOutcome(const UploadOutcome &outcome, ParallelUploadPool &pool, QSet<quint64> &mayRetry)
{
    if (outcome.id >= m_jobs.size())
        return;
    const TransferJob &job = m_jobs[outcome.id];
    if (outcome.result == UploadOutcome::Result::Returned) {
        ++m_report.notTried;
        return;
    }
    notePartialUpload(job.remotePath, outcome.temporaryLeft);
    const bool sent = outcome.result == UploadOutcome::Result::Sent;
    // `mayRetry.remove` is true only the first time, so the second failure of the same file falls
    // through to be noted as failed.
    if (!sent && mayRetry.remove(outcome.id) && !m_transfer.runControl.abortFlag().isSet()) {
        // As on the main connection: the folders the list vouched for are checked (unless that
        // happened meanwhile), then the file goes once more. Without the main connection the
        // extra connection that takes the file makes its folders first.
        const QStringList folders = takeUncheckedFolders(job);
        // The order is rebuilt rather than reused, so it carries the current rename mode.
        UploadOrder again = orderFor(outcome.id);
        if (m_session.canContinue()) {
            if (!folders.isEmpty())
                checkFolders(folders, false);
        } else {
            // Every file of the folder makes it again: another connection may take its second
            // attempt before the first one that did has made the folder.
            again.foldersFirst = uploadrules::relativeFolders(TransferList{job}, m_session.loginFolder());
            again.folderAttribute = m_transfer.project.config.folderAttribute;
        }
        pool.putBack(again);
        return;
    }
    // The entry name is found anew from the local path because rows may have moved while the file
    // was on its way.
    const QString name = uploadrules::entryNameOf(m_transfer.project.rootFolder, job.localPath);
    if (sent) {
        const bool ascii = sendsAsText(job.localPath);
        m_transfer.log.recordSentFile(
            uploadrules::sendListLine(m_list.presentation.isShown(), m_transfer.clock(), ascii, job.localPath));
    } else if (!m_transfer.runControl.abortFlag().isSet()) {
        m_sounds.playErrorSound();
    }
    noteSendResult(name, sent);
}

// Downloads `m_jobs` into their local paths, one at a time on the main connection. Every
// downloaded file updates its entry, and jobs not reached because the session cannot go on count
// as not tried.
void UploadRunner::downloadJobs()
{
    m_transfer.runControl.abortFlag().clear();
    m_progress.totalBytes = 0;
    if (m_jobs.empty())
        return;
    m_transfer.busy.beginBusy();
    startProgress();

    const QString root = m_transfer.project.rootFolder;
    const std::unique_ptr<RemoteFolderSource> reader = m_session.server().folderReader({});
    RemoteDownload download(m_session.server(), *reader, m_transfer.runControl.abortFlag(), m_transfer.log);
    // Downloads land in partial files unless the project turns temporary files off.
    download.setUsesPartialFiles(!m_transfer.project.config.noTempFiles);
    std::size_t next = 0;
    for (; next < m_jobs.size() && m_session.canContinue(); ++next) {
        const TransferJob job = m_jobs[next];
        m_transfer.status.showStatus(QStringLiteral("Download : ") + job.localPath);
        // The server path follows from where the upload put the file, now that the login folder is known.
        const QString relative = job.localPath.startsWith(root) ? job.localPath.mid(root.size()) : QString();
        const QString serverPath = relative.isEmpty()
                                       ? job.remotePath
                                       : uploadrules::downloadServerPath(m_transfer.project.config.serverFolder,
                                                                         m_session.loginFolder(), relative);
        DownloadReport report;
        m_session.runRequest([&] {
            report = download.downloadFileTo(serverPath, -1, job.localPath, root);
            return report.ok();
        });
        // A request that ran but brought no file counts as a failure; its entry is not touched.
        if (report.filesDone == 0) {
            ++m_report.failed;
            continue;
        }
        ++m_report.sent;
        noteDownloaded(job.localPath);
    }
    m_report.notTried += int(m_jobs.size() - next);
    m_sounds.playSuccessSound();
    endBatch();
}

// Reads each job's content before anything is sent, keyed by entry name, so `markSent` records
// what was read before the upload. Jobs without an entry are skipped. An abort leaves the map
// partly filled, and the rest are then recorded without content.
void UploadRunner::readContentOfJobs()
{
    m_contentBeforeSending.clear();
    const FileList &list = m_list.list;
    const QString root = m_transfer.project.rootFolder;
    ResponsiveLoop responsive(m_transfer.runControl.waitHook());
    for (const TransferJob &job : m_jobs) {
        if (m_transfer.runControl.abortFlag().isSet())
            return;
        const QString name = uploadrules::entryNameOf(root, job.localPath);
        const qsizetype row = name.isEmpty() ? -1 : list.find(name);
        if (row < 0)
            continue;
        if (std::optional<SentContent> content = SentContentTracker::readContent(job.localPath))
            m_contentBeforeSending.insert(list.at(row).entryName, *content);
        // Gives the wait hook a turn after each file that was read, so long batches keep the
        // window responsive.
        responsive.step();
    }
}

// Negative job sizes count as 0 in the total, so a file of unknown size cannot lower it.
void UploadRunner::startProgress()
{
    m_progress.totalBytes = 0;
    m_progress.currentBytes = 0;
    for (const TransferJob &job : m_jobs)
        m_progress.totalBytes += qMax<qint64>(job.size, 0);
    m_progress.startEstimate();
}

// Marks a row as sent: its sent time becomes its modification time, its transfer time is now, and
// it becomes UpToDate unless it is AlwaysSend, which stays. The content read before sending goes
// to the tracker when there is any.
void UploadRunner::markSent(qsizetype row)
{
    FileEntry entry = m_list.list.at(row);
    entry.sentText = entry.modifiedText;
    entry.transferText = uploadrules::transferTimestamp(m_transfer.clock());
    entry.setState(entry.state == EntryState::AlwaysSend ? EntryState::AlwaysSend : EntryState::UpToDate);
    m_list.list.update(row, entry);
    const auto read = m_contentBeforeSending.constFind(entry.entryName);
    SentContentTracker(m_list.digests)
        .recordSent(entry.entryName, entry.sentText,
                    read == m_contentBeforeSending.cend() ? std::nullopt : std::optional<SentContent>(*read));
}

// Returns false and changes nothing when the path has no entry in the list.
bool UploadRunner::noteUploaded(const QString &localPath)
{
    const QString name = uploadrules::entryNameOf(m_transfer.project.rootFolder, localPath);
    const qsizetype row = name.isEmpty() ? -1 : m_list.list.find(name);
    if (row < 0)
        return false;
    markSent(row);
    emit saveEnabled();
    return true;
}

// Refreshes the entry of a downloaded file from the file on disk. Its size, modification and sent
// times then match, and the `*` in its transfer time marks a download. Only the deleted, changed,
// failed and delete-on-server states become UpToDate; others such as AlwaysSend stay.
bool UploadRunner::noteDownloaded(const QString &localPath)
{
    FileList &list = m_list.list;
    const QFileInfo file(localPath);
    const QString name = uploadrules::entryNameOf(m_transfer.project.rootFolder, localPath);
    const qsizetype row = name.isEmpty() ? -1 : list.find(name);
    if (row < 0 || !file.isFile())
        return false;
    FileEntry entry = list.at(row);
    entry.sizeText = textforms::sizeText(quint64(file.size()));
    entry.modifiedText = textforms::fileTimestamp(file.lastModified());
    entry.sentText = entry.modifiedText;
    entry.transferText = uploadrules::downloadTimestamp(m_transfer.clock());
    if (entry.state == EntryState::DeletedLocally || entry.state == EntryState::Changed
        || entry.state == EntryState::SendFailed || entry.state == EntryState::DeleteOnServer)
        entry.setState(EntryState::UpToDate);
    list.update(row, entry);
    emit saveEnabled();
    return true;
}

// Shared ending of the send, download and permission batches. It drops the per-batch state so
// nothing of it reaches the next batch, and balances the `beginBusy` of the batch.
void UploadRunner::endBatch()
{
    m_jobs.clear();
    m_contentBeforeSending.clear();
    m_uncheckedFolders.clear();
    m_progress.clearProgress();
    m_transfer.runControl.abortFlag().clear();
    m_transfer.busy.endBusy();
}

// Returns false with no sound when not logged in. Resuming applies only to binary files;
// everything else goes through `publishFile`. A success writes the send-list line, and a failure
// plays the error sound only when `soundOnFailure` asks for it.
bool UploadRunner::sendFile(const UploadOrder &order, bool resume, bool soundOnFailure)
{
    if (!m_session.isLoggedIn())
        return false;
    // Text is sent whole: its size on the server differs from the local one.
    const bool sent = resume && !order.ascii ? resumeFile(order) : publishFile(order);
    if (sent)
        m_transfer.log.recordSentFile(uploadrules::sendListLine(m_list.presentation.isShown(), m_transfer.clock(),
                                                                order.ascii, order.localPath));
    else if (soundOnFailure)
        m_sounds.playErrorSound();
    return sent;
}

// Sends one order through `AtomicUpload` inside a session request. For the time of the send, the
// log's mute state and line filter follow the upload's quiet phases, and both are reset
// afterwards.
bool UploadRunner::publishFile(const UploadOrder &order)
{
    AtomicUpload upload(m_session.server());
    SessionLogBook &log = m_transfer.log;
    const bool mutedBefore = log.isMuted();
    // The rename and the clean-up leave no line, no failure line and no sound in the log.
    upload.quietChanged = [&log, mutedBefore](bool quiet) { log.setMuted(quiet || mutedBefore); };
    m_session.setLineFilter(
        [&upload](const QString &line) { return upload.isQuiet() ? QString() : upload.shownLine(line); });
    AtomicUploadResult result;
    const bool tried = m_session.runRequest([&] {
        result = upload.send(order);
        return true;
    });
    m_session.setLineFilter({});
    if (!result.failureLine.isEmpty())
        log.writeToLog(result.failureLine);
    // Only a request that ran can have left a temporary file, so only then is the partial-upload
    // record changed.
    if (tried)
        notePartialUpload(order.remotePath, result.temporaryLeft);
    if (m_transfer.runControl.waitHook())
        m_transfer.runControl.waitHook()();
    return result.sent;
}

// Continues the server's copy at its current size, or from 0 when the size cannot be read. The
// file counts as sent only when exactly the missing bytes went: 1000 local bytes with 400 on the
// server must move 600.
bool UploadRunner::resumeFile(const UploadOrder &order)
{
    // The upload continues the server's file under its own name: what is there already stays.
    RemoteServer &server = m_session.server();
    const SizeResult known = m_session.serverFileSize(order.remotePath);
    UploadOptions options;
    options.mode = UploadOptions::Mode::Resume;
    options.resumeAt = known.ok() ? known.size : 0;
    const TransferResult stored =
        m_session.request([&] { return server.upload(order.remotePath, order.localPath, options); });
    const bool sent = stored.ok() && stored.bytes == order.size - options.resumeAt;
    if (sent && order.attribute.size() == 3)
        setPermissions(order.attribute, order.remotePath);
    return sent;
}

// Forgets the partial-upload record, finds the rename mode in the first job's folder, and removes
// the temporary files earlier runs left. This is skipped when there are no jobs or the session
// cannot go on.
void UploadRunner::preparePublishing()
{
    m_partialUploads.clear();
    m_renameMode = RenameMode::Unknown;
    if (m_jobs.empty() || !m_session.canContinue())
        return;
    const QString &first = m_jobs.front().remotePath;
    // The probe folder keeps its trailing "/": "sub/a.htm" gives "sub/", and a name without "/"
    // gives an empty folder.
    findRenameMode(first.left(first.lastIndexOf(u'/') + 1));
    removePartialUploads();
}

// A mode stored with the project skips the probe; of the stored modes, only Direct is logged. A
// probed mode is logged, kept in the config and stored. An Unknown result is not stored, so the
// next run probes again.
void UploadRunner::findRenameMode(const QString &probeFolder)
{
    ProjectConfig &config = m_transfer.project.config;
    m_renameMode = config.renameMode;
    if (m_renameMode != RenameMode::Unknown) {
        if (m_renameMode == RenameMode::Direct)
            m_transfer.log.writeToLog(renameModeLine(m_renameMode));
        return;
    }
    // The probe's requests are debug lines; its finding is one line.
    {
        // Mute and filter cover the probe's requests only; the finding is logged after the guard
        // is gone.
        LogMuteGuard mute(m_transfer.log);
        m_session.setLineFilter([](const QString &) { return QString(); });
        m_session.runRequest([&] {
            m_renameMode = RenameProbe(m_session.server()).run(probeFolder);
            return true;
        });
        m_session.setLineFilter({});
    }
    if (m_renameMode == RenameMode::Unknown)
        return;
    m_transfer.log.writeToLog(renameModeLine(m_renameMode));
    config.renameMode = m_renameMode;
    storeProjectSetting(QStringLiteral("RenameMode"), QString::number(int(m_renameMode)));
}

// Tries to delete the temporary file of every recorded partial upload. An entry stays recorded
// when its file is sent again in this batch, when the session cannot go on, or when deleting
// failed for a reason that is not permanent. A permanent failure drops it from the record.
void UploadRunner::removePartialUploads()
{
    const QStringList recorded = m_transfer.project.config.partialUploads;
    QSet<QString> sentAgain;
    for (const TransferJob &job : m_jobs)
        sentAgain.insert(job.remotePath);
    LogMuteGuard mute(m_transfer.log);
    m_session.setLineFilter([](const QString &) { return QString(); });
    for (const QString &remotePath : recorded) {
        // A file sent again replaces its temporary file, and its rename takes it away.
        if (sentAgain.contains(remotePath) || !m_session.canContinue()) {
            m_partialUploads.insert(remotePath);
            continue;
        }
        const QString temporary = partialupload::temporaryPath(remotePath);
        const RequestResult deleted = m_session.request([&] { return m_session.server().deleteFile(temporary); });
        if (!deleted.ok() && deleted.category != ErrorCategory::Permanent)
            m_partialUploads.insert(remotePath);
    }
    m_session.setLineFilter({});
}

// Only modes that upload under a temporary name can leave one behind; in the Unknown and Direct
// modes the record is never changed.
void UploadRunner::notePartialUpload(const QString &remotePath, bool left)
{
    if (m_renameMode == RenameMode::Unknown || m_renameMode == RenameMode::Direct)
        return;
    if (left)
        m_partialUploads.insert(remotePath);
    else
        m_partialUploads.remove(remotePath);
}

// Both lists are sorted before comparing, so the same files in another order do not rewrite the
// project setting.
void UploadRunner::recordPartialUploads()
{
    QStringList left(m_partialUploads.cbegin(), m_partialUploads.cend());
    left.sort();
    ProjectConfig &config = m_transfer.project.config;
    QStringList recorded = config.partialUploads;
    recorded.sort();
    if (left == recorded)
        return;
    config.partialUploads = left;
    storeProjectSetting(QStringLiteral("PartialUploads"), commatext::join(left));
}

// Applies one setting to the loaded project's settings and, for a project with a name, to the
// stored settings. `change` returns false when the value is already there and removes the setting
// when the value is empty. A storing problem is only logged.
void UploadRunner::storeProjectSetting(const QString &name, const QString &value)
{
    const auto change = [&name, &value](ProjectSettings &settings) {
        if (settings.value(name) == value)
            return false;
        if (value.isEmpty())
            settings.remove(name);
        else
            settings.setString(name, value);
        return true;
    };
    LoadedProject &project = m_transfer.project;
    change(project.settings);
    if (project.name.isEmpty())
        return;
    const QString problem = storedprojectsettings::update(m_transfer.settings, project.name, change);
    if (!problem.isEmpty())
        m_transfer.log.writeToLog(QStringLiteral("! Projekteinstellung ") + name + QStringLiteral(" nicht gespeichert: ")
                                  + problem);
}

void UploadRunner::setPermissions(const QString &attribute, const QString &serverName)
{
    // The request's result is not looked at; a failure leaves no trace here beyond what the
    // session logs.
    m_session.request([&] { return m_session.server().setPermissions(serverName, attribute); });
}

bool UploadRunner::deleteOnServer(const QString &serverName)
{
    return m_session.request([&] { return m_session.server().deleteFile(serverName); }).ok();
}

// Collects the folders the jobs need and checks all of them except those the list shows to exist.
// These are only remembered, case-folded, in `m_uncheckedFolders`, and are checked later only if a
// file sent into them fails. A failed folder does not stop the others.
void UploadRunner::makeRelativeFolders()
{
    m_uncheckedFolders.clear();
    const TransferList &jobs = m_jobs;
    if (jobs.empty())
        return;
    const QString loginFolder = m_session.loginFolder();
    QStringList folders = uploadrules::relativeFolders(jobs, loginFolder);
    if (!folders.isEmpty()) {
        const QSet<QString> known = uploadrules::foldersKnownToExist(m_list.list, loginFolder);
        folders.removeIf([&](const QString &folder) {
            const QString folded = folder.toCaseFolded();
            if (!known.contains(folded))
                return false;
            m_uncheckedFolders.insert(folded);
            return true;
        });
    }
    checkFolders(folders, false);
}

// Returns the job's folders that are still unchecked and removes them from the set, so a later
// failure in the same folder does not check it again.
QStringList UploadRunner::takeUncheckedFolders(const TransferJob &job)
{
    QStringList folders = uploadrules::relativeFolders(TransferList{job}, m_session.loginFolder());
    folders.removeIf([this](const QString &folder) { return !m_uncheckedFolders.remove(folder.toCaseFolded()); });
    return folders;
}

// Makes or enters each folder in turn, logging a line for each one that can neither be made nor
// entered. With `stopAtFailure` the first such folder ends the loop, and a session that cannot go
// on ends it too.
void UploadRunner::checkFolders(const QStringList &folders, bool stopAtFailure)
{
    {
        // Folders that do not exist yet fail their CWD: those failures leave no line and no sound.
        LogMuteGuard mute(m_transfer.log);
        for (const QString &folder : folders) {
            m_transfer.status.showStatus(QStringLiteral("Ordner überprüfen : ") + folder);
            if (!ensureServerFolder(folder)) {
                mute.logAnyway(QStringLiteral("! 501 Ordner ") + folder + QStringLiteral(" konnte nicht erstellt werden."));
                if (stopAtFailure)
                    break;
            }
            if (!m_session.canContinue())
                break;
        }
    }
    // Relative server names resolve against the login folder: back there if a CWD went elsewhere.
    if (!m_session.isInLoginFolder())
        m_session.changeServerFolder(m_session.loginFolder());
    m_transfer.status.showStatus(QString());
}

// Succeeds when the folder could be made or, failing that, entered; a folder that already exists
// costs two requests.
bool UploadRunner::ensureServerFolder(const QString &folder)
{
    // A folder that is checked is mostly new: MKD makes it with one request. Only when that
    // fails does a CWD tell a folder that exists from one that cannot be made.
    return m_session.makeServerFolder(folder).ok() || m_session.enterServerFolder(folder).ok();
}

// Deletes each job's server file. With `removeEntries` in file-list mode, a successful delete also
// removes the entry, found again by name. Failures keep their entry and count in `deleteFailed`,
// and jobs not reached count as not tried.
void UploadRunner::deleteJobs(bool removeEntries)
{
    m_transfer.runControl.abortFlag().clear();
    m_transfer.busy.beginBusy();
    FileList &list = m_list.list;
    const bool fileListMode = m_list.presentation.isShown();
    // A copy, so `m_jobs` can be cleared at the end while the loop works from its own list.
    const TransferList jobs = m_jobs;
    std::size_t next = 0;
    for (; next < jobs.size() && m_session.canContinue(); ++next) {
        const TransferJob &job = jobs[next];
        m_transfer.status.showStatus(QStringLiteral("Lösche : ") + job.localPath);
        const bool withEntry = removeEntries && fileListMode;
        const qsizetype row = withEntry ? showEntryOf(job.localPath) : -1;
        const QString entryName = row >= 0 ? list.at(row).entryName : QString();
        if (!deleteOnServer(job.remotePath)) {
            ++m_report.deleteFailed;
            continue;
        }
        ++m_report.deleted;
        if (withEntry && !entryName.isEmpty()) {
            const qsizetype current = list.find(entryName);
            if (current >= 0) {
                m_list.presentation.selection().clear();
                list.remove(current);
            }
            m_list.presentation.announceTotals();
        }
    }
    m_report.notTried += int(jobs.size() - next);

    m_sounds.playSuccessSound();
    m_jobs.clear();
    m_progress.clearProgress();
    m_transfer.runControl.abortFlag().clear();
    m_transfer.busy.endBusy();
}

// Sets one attribute on the server file of every job. Folders are checked first as for a send
// batch, and the loop stops when the session cannot go on. Failures are not counted.
void UploadRunner::setPermissionsOfJobs(const QString &attribute)
{
    m_transfer.runControl.abortFlag().clear();
    m_list.list.totals.listBytes = 0;
    m_progress.totalBytes = 0;
    const TransferList jobs = m_jobs;
    if (jobs.empty())
        return;
    m_list.presentation.selection().clear();
    m_transfer.busy.beginBusy();
    m_progress.startEstimate();
    makeRelativeFolders();
    for (const TransferJob &job : jobs) {
        if (!m_session.canContinue())
            break;
        showEntryOf(job.localPath);
        m_transfer.status.showStatus(QStringLiteral("Setze Attribute : ") + job.remotePath);
        setPermissions(attribute, job.remotePath);
    }
    m_list.presentation.selection().clear();
    m_sounds.playSuccessSound();
    endBatch();
}

// Sends an explicit list of jobs without the file-list checks of `run`. Folders are taken from the
// jobs' absolute paths, and the first folder that cannot be made stops the folder checks. Files
// may be resumed or filtered by a replace policy, and each success updates its entry when the list
// has one.
UploadReport UploadRunner::sendFiles(const FileUploadRequest &request)
{
    if (m_running || request.jobs.empty())
        return {};
    m_running = true;
    m_report = {};
    emit runStarted();
    m_jobs = request.jobs;
    uploadrules::putPagesLast(m_jobs, m_transfer.project.config.asciiExtensions);
    startProgress();
    readContentOfJobs();
    // Folders are only made when asked for, and then from absolute paths, unlike the folders of a
    // file-list batch.
    if (request.makeFolders && m_session.canContinue())
        checkFolders(uploadrules::absoluteFolders(m_jobs), true);
    // A resumed file continues the server's copy itself: it has no temporary name.
    if (!request.resume)
        preparePublishing();
    std::optional<ServerReplaceCheck> replaceCheck;
    // The replace check applies only to whole uploads; a resumed file always continues the
    // server's copy.
    if (request.replacePolicy && !request.resume)
        replaceCheck.emplace(m_session, *request.replacePolicy, m_transfer.log);
    std::size_t next = 0;
    for (; next < m_jobs.size() && m_session.canContinue(); ++next) {
        const TransferJob &job = m_jobs[next];
        // A file the policy refuses is skipped and counted in `skipped`, not as a failure.
        if (replaceCheck && !replaceCheck->mayUpload(job)) {
            ++m_report.skipped;
            continue;
        }
        m_transfer.status.showStatus(QStringLiteral("Upload : ") + job.localPath);
        if (sendFile(orderFor(job, false), request.resume)) {
            ++m_report.sent;
            noteUploaded(job.localPath);
        } else {
            ++m_report.failed;
        }
    }
    m_report.notTried += int(m_jobs.size() - next);
    // A resumed run left no temporary files, so the stored record is left as it is.
    if (!request.resume)
        recordPartialUploads();
    m_jobs.clear();
    m_progress.clearProgress();
    m_transfer.status.showStatus(QString());
    m_running = false;
    emit runEnded(m_report);
    return m_report;
}

} // namespace loftwing
