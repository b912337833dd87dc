#pragma once

#include "core/filelist/changecheck.h"
#include "core/filelist/listupdatecontext.h"
#include "core/filelist/transferlist.h"
#include "core/transfer/transfercontext.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace loftwing {

class FtpSession;
class Messages;
class ParallelUploadPool;
struct UploadOrder;
struct UploadOutcome;
class TransferProgress;
class Sounds;

// The command that started a run of the file list.
enum class UploadSender {
    Upload,               // "Datei-Upload": send what is to be sent, then delete what is to be deleted
    SendMarked,           // "Markierte Dateien jetzt senden"
    DeleteMarked,         // "Markierte Dateien jetzt vom Server löschen"
    DeleteLocallyDeleted, // "Lokal gelöschte Dateien jetzt vom Server löschen"
    DownloadMarked,       // "Markierte Dateien jetzt downloaden"
};

// Which entries collectJobs turns into jobs.
enum class JobSelection {
    ToSend = 0,          // states 3, 4, 5, first to last
    MarkedToSend = 1,    // selected entries except states 1, 2, 6, first to last
    ToDelete = 2,        // state 6, last to first
    MarkedToDelete = 3,  // selected entries, first to last
    LocallyDeleted = 4,  // state 2, last to first
    MarkedToDownload = 5 // selected entries, first to last, absolute server names
};

// What a run does when its deletions on the server would remove all of the list's files or more
// than half of them (uploadrules::isMassDeletion), as an emptied root folder or an unmounted
// drive makes them look deleted.
enum class MassDeletion {
    Ask,    // the window asks before the first deletion; No keeps the entries marked
    Refuse, // unattended runs delete nothing, keep the entries marked and write a "!" log line
    Allow,  // deletes like any other run (a script that means it)
};

// What only the window does. Every hook may stay empty: the run then goes on without it.
struct UploadHooks
{
    // Hangs up a dial-up line the project asks to be hung up.
    std::function<void()> modemOff;
    // The client mode's server view reads its folder again.
    std::function<void()> remoteReload;
    // The client mode's upload of the jobs in the transfer list; returns the bytes it sent.
    // Empty: each job is put as it is.
    std::function<qint64()> uploadJobs;
    // "Aktualisieren" after the question when nothing was to do. Empty: search and check here,
    // with the question whether to upload.
    std::function<void()> refreshList;
};

// What the last run did, for callers that report a result (the automatic run, loftwing-cli).
struct UploadCounts
{
    bool connectionTried = false; // the run tried to connect
    bool loggedIn = false; // the run got a logged-in session
    int sent = 0;
    int failed = 0;        // files whose put failed
    int deleted = 0;
    int deleteFailed = 0;  // server deletions that failed
    int notTried = 0;      // jobs left when the run was stopped or the session was lost
    int deletionsHeldBack = 0; // deletions the mass-deletion rule held back; their entries stay marked
};

// The upload run over the file list: collects the jobs of the current project's entries,
// prepares the server folders, sends each file in list order as ASCII or binary, sets attributes
// by extension, deletes server copies, and brings each entry's state up to date after its job.
// The same runner serves the popup commands on marked entries and the attribute change.
//
// It never saves the list: changed entries mark it unsaved, and the caller saves.
class UploadRunner : public QObject
{
    Q_OBJECT
public:
    // The session, progress and log it reports to; the file list, its presentation and the
    // project whose entries it sends; the transfer list it fills with jobs; the success and
    // failure sounds.
    UploadRunner(const TransferContext &transfer, const ListUpdateContext &list, TransferList &jobs, Sounds &sounds,
                 Messages &messages, FtpSession &session, TransferProgress &progress, QObject *parent = nullptr);

    UploadHooks hooks;
    // How "Datei-Upload" and "Lokal gelöschte Dateien jetzt vom Server löschen" treat a mass
    // deletion; the automatic run sets it for its run.
    MassDeletion massDeletion = MassDeletion::Ask;

    // How many connections the next runs send over; 0 takes the project's "Parallele
    // Übertragungen". The automatic run sets it for its run ("loftwing-cli upload --parallel").
    int parallelTransfersForRun = 0;

    // Bytes of the jobs finished in the current run; 0 at the start and the end of each run.
    qint64 doneBytes = 0;
    // What the last run did; reset at the start of each run.
    UploadCounts counts;

    // "Datei-Upload" and the popup commands on marked entries. Only in the file-list mode.
    void uploadFileList(UploadSender sender);

    // The attribute change of the marked entries, after the attribute dialog gave the digits:
    // with three characters and marked entries, connects and sets the attribute on each.
    void setPermissionsOfMarked(const QString &attribute);

    // Fills the transfer list; true when it holds at least one job.
    bool collectJobs(JobSelection selection);

    // Sends the jobs of the transfer list: over the main connection, or with more than one
    // connection allowed, over the main connection and extra connections at once.
    void sendJobs();
    // Uploads one file; true when all of it went out (and, with "HostFileSize", the server
    // reports its size).
    bool putFile(const QString &serverName, const QString &localName, bool ascii, qint64 size, bool resume);
    // Fetches the jobs of "Markierte Dateien jetzt downloaden" into their local paths, each through
    // a partial file that replaces the local file only when complete; brings the entry of each
    // file that arrived up to date (size, times, the "*" transfer time, its state).
    void downloadJobs();
    // A download brought localPath back: its file-list entry, if it has one, takes the file's
    // size and times, the "*" transfer time, and loses a changed, failed or deleted state.
    bool noteDownloaded(const QString &localPath);
    // An upload outside the run sent localPath: its file-list entry, if it has one, counts as sent.
    bool noteUploaded(const QString &localPath);
    // Creates the server folders the jobs need below the login folder, parents first. A folder
    // the file list shows to exist (uploadrules::foldersKnownToExist) is not checked unless a
    // file sent into it fails.
    void makeRelativeFolders();
    // The same for jobs with absolute folders (client mode); stops at the first folder that
    // cannot be made.
    void makeAbsoluteFolders();
    // Deletes the jobs on the server and removes their entries from the list.
    void deleteJobsAndEntries();
    // Deletes the jobs on the server only.
    void deleteJobsOnServer();
    // "SITE CHMOD" with the attribute for every job.
    void setPermissionsOfJobs(const QString &attribute);
    // Sends one file for the editor's save to the server; true when every byte went out.
    bool uploadSingleFile(const QString &localName, const QString &serverName);

signals:
    // "Datei-Upload" is enabled or disabled.
    void uploadEnabledChanged(bool enabled);
    // The project list is enabled or disabled.
    void projectListEnabledChanged(bool enabled);
    // The entry in this row was selected and should be scrolled into view.
    void entryShown(qsizetype row);
    // "Dateiliste speichern" should be enabled: entries were changed by the run.
    void saveEnabled();

private:
    // The entry in row was sent: its sent time is its modified time, its transfer time now.
    void markSent(qsizetype row);
    void uploadAndDelete(bool &searchAfterwards);
    void runCollected(JobSelection selection, const std::function<void()> &work, const QString &noJobsText,
                      bool deletes = false);
    // Whether the deletion jobs in the transfer list may go ahead: asks or refuses as
    // massDeletion says when they are a mass deletion, and counts them as held back when not.
    bool mayDeleteJobs();
    bool connected();
    qsizetype showEntryOf(const QString &localName);
    void endBatch();
    void deleteJobs(bool removeEntries);
    void checkFolders(const QStringList &folders, bool stopAtFailure);
    // Makes a folder on the server or finds it there; false when it is neither.
    bool ensureServerFolder(const QString &folder);
    // The folders of a job that makeRelativeFolders left unchecked, parents first; they count as
    // checked from here on.
    QStringList takeUncheckedFolders(const TransferJob &job);
    qint64 putEachJob();
    // The connections the run may use: the run's own number or the project's, 1 to 8.
    int connectionsForRun() const;
    // Whether one of the job's folders is among those the list vouched for, left unchecked.
    bool sendsIntoUncheckedFolder(const TransferJob &job) const;
    // One job over the main connection: the entry shown, the upload (with mayRetry a second one
    // after a folder check, when the list's knowledge of its folder may have proved wrong), the
    // entry's new state.
    void sendOnMainConnection(const TransferJob &job, bool mayRetry);
    // The entry of a sent or failed job takes its new state, and the counts and totals follow.
    void noteSendResult(const TransferJob &job, const QString &entryName, bool sent);
    // The jobs shared out between the main connection and connections - 1 extra ones.
    void sendJobsInParallel(int connections);
    UploadOrder orderFor(std::size_t jobIndex) const;
    // An extra connection's outcome applied to its entry, as sendOnMainConnection would; a file
    // of mayRetry (sent into a folder left unchecked) is tried once more after the folder check.
    void noteOutcome(const UploadOutcome &outcome, ParallelUploadPool &pool, QSet<quint64> &mayRetry);
    // putFile's work: the bytes the upload moved when it went through, nothing when it failed.
    std::optional<qint64> sendFile(const QString &serverName, const QString &localName, bool ascii, qint64 size,
                                   bool resume, bool soundOnFailure = true);
    // "SITE CHMOD" with the attribute for one server file.
    void setPermissions(const QString &attribute, const QString &serverName);
    bool deleteOnServer(const QString &serverName);
    void refreshList();

    TransferContext m_transfer;
    ListUpdateContext m_list;
    TransferList &m_jobs;
    Sounds &m_sounds;
    Messages &m_messages;
    FtpSession &m_session;
    TransferProgress &m_progress;
    ChangeCheck m_check;
    // Folders the file list knows to exist, left unchecked by makeRelativeFolders (case folded).
    QSet<QString> m_uncheckedFolders;
};

} // namespace loftwing
