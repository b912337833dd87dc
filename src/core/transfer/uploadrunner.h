#pragma once

#include "core/filelist/changecheck.h"
#include "core/filelist/contentdigests.h"
#include "core/filelist/listupdatecontext.h"
#include "core/filelist/transferlist.h"
#include "core/projects/projectconfig.h"
#include "core/transfer/transfercontext.h"
#include "core/transfer/uploadjobs.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace loftwing {

class ServerSession;
class Messages;
class ReplacePolicy;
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
    // "Aktualisieren" after the question when nothing was to do. Empty: search and check here,
    // with the question whether to upload.
    std::function<void()> refreshList;
};

// What a run over the file list is asked to do.
struct UploadRequest
{
    UploadSender sender = UploadSender::Upload;
    // What "Datei-Upload" and "Lokal gelöschte Dateien jetzt vom Server löschen" do when their
    // deletions would be a mass deletion.
    MassDeletion massDeletion = MassDeletion::Ask;
    // How many connections the upload may use; 0 takes the project's "Parallele Übertragungen".
    int connections = 0;
};

// Files sent outside a run over the file list: the client mode's uploads and the editor's save
// to the server. A file with an entry in the file list counts as sent there too.
struct FileUploadRequest
{
    // Where each file goes (remotePath: absolute, or relative to the current server folder),
    // from where (localPath) and its size.
    TransferList jobs;
    // Each file continues where the server's copy ends (REST), as "Anhängen" asks.
    bool resume = false;
    // The jobs' server folders are made first, parents first; the first that cannot be made
    // ends that step.
    bool makeFolders = false;
    // Asks before a file replaces a different server file (not when continuing one); not owned.
    // Null replaces without asking.
    ReplacePolicy *replacePolicy = nullptr;
};

// What a run did.
struct UploadReport
{
    bool connectionTried = false; // the run tried to connect
    bool loggedIn = false;        // the run got a logged-in session
    int sent = 0;                 // files sent (or fetched, for a download run)
    int failed = 0;               // files whose transfer failed
    int deleted = 0;
    int deleteFailed = 0;         // server deletions that failed
    int notTried = 0;             // jobs left when the run was stopped or the session was lost
    int skipped = 0;              // files not sent because the server's copy was to stay
    int deletionsHeldBack = 0;    // deletions the mass-deletion rule held back; their entries stay marked
};

// The runs over the file list: collects the jobs of the current project's entries, prepares the
// server folders, sends each file in list order as ASCII or binary (over one connection or
// several), sets attributes by extension, deletes server copies, and brings each entry's state
// up to date after its job. The client mode's and the editor's uploads go through it too.
//
// It never saves the list: changed entries mark it unsaved, and the caller saves.
class UploadRunner : public QObject
{
    Q_OBJECT
public:
    // The session, progress and log it reports to; the file list, its presentation and the
    // project whose entries it sends; the success and failure sounds.
    UploadRunner(const TransferContext &transfer, const ListUpdateContext &list, Sounds &sounds, Messages &messages,
                 ServerSession &session, TransferProgress &progress, QObject *parent = nullptr);

    UploadHooks hooks;

    // "Datei-Upload" and the popup commands on marked entries. Only in the file-list mode; in the
    // client mode it does nothing and reports nothing.
    UploadReport run(const UploadRequest &request);
    // Sends files outside the file list's run over the logged-in session.
    UploadReport sendFiles(const FileUploadRequest &request);
    // The attribute change of the marked entries, after the attribute dialog gave the digits:
    // with three characters and marked entries, connects and sets the attribute on each.
    void setPermissionsOfMarked(const QString &attribute);
    // A run or sendFiles is under way: a second one must not start from the wait hook.
    bool isRunning() const { return m_running; }

    // A download brought localPath back: its file-list entry, if it has one, takes the file's
    // size and times, the "*" transfer time, and loses a changed, failed or deleted state.
    bool noteDownloaded(const QString &localPath);

signals:
    // "Datei-Upload" is enabled or disabled.
    void uploadEnabledChanged(bool enabled);
    // The project list is enabled or disabled.
    void projectListEnabledChanged(bool enabled);
    // The entry in this row was selected and should be scrolled into view.
    void entryShown(qsizetype row);
    // "Dateiliste speichern" should be enabled: entries were changed by the run.
    void saveEnabled();
    // A run or sendFiles begins, and it ended with this report (emitted by both, also when
    // the run failed).
    void runStarted();
    void runEnded(const loftwing::UploadReport &report);

private:
    // Whether a file goes as text: by the transfer mode and the ASCII list, over FTP only.
    bool sendsAsText(const QString &localPath) const;
    // The jobs of a selection of the current list.
    TransferList jobsFor(JobSelection selection) const;
    // The entry in row was sent: its sent time is its modified time, its transfer time now, and
    // the digest of its file is recorded.
    void markSent(qsizetype row);
    // An upload outside the run sent localPath: its file-list entry, if it has one, counts as sent.
    bool noteUploaded(const QString &localPath);
    void uploadAndDelete(bool &searchAfterwards);
    void runCollected(JobSelection selection, const std::function<void()> &work, const QString &noJobsText,
                      bool deletes = false);
    // Whether the deletion jobs may go ahead: asks or refuses as the request says when they are
    // a mass deletion, and counts them as held back when not.
    bool mayDeleteJobs();
    bool connected();
    qsizetype showEntryOf(const QString &localName);
    // The progress bar and the remaining time count the jobs' bytes from here on.
    void startProgress();
    // The content digests of the jobs' files that have entries, read before anything is sent:
    // what a send puts on the server is that content or a later one, never an earlier one.
    void readContentOfJobs();
    void endBatch();
    // Sends the jobs: over the main connection, or with more than one connection allowed, over
    // the main connection and extra connections at once.
    void sendJobs();
    // Fetches the jobs of "Markierte Dateien jetzt downloaden" into their local paths, each
    // through a partial file that replaces the local file only when complete.
    void downloadJobs();
    // Deletes the jobs on the server; with removeEntries their entries leave the list.
    void deleteJobs(bool removeEntries);
    // "SITE CHMOD" with the attribute for every job.
    void setPermissionsOfJobs(const QString &attribute);
    // Creates the server folders the jobs need below the login folder, parents first. A folder
    // the file list shows to exist (uploadrules::foldersKnownToExist) is not checked unless a
    // file sent into it fails.
    void makeRelativeFolders();
    void checkFolders(const QStringList &folders, bool stopAtFailure);
    // Makes a folder on the server or finds it there; false when it is neither.
    bool ensureServerFolder(const QString &folder);
    // The folders of a job that makeRelativeFolders left unchecked, parents first; they count as
    // checked from here on.
    QStringList takeUncheckedFolders(const TransferJob &job);
    // The connections the run may use: the request's number or the project's, 1 to 8.
    int connectionsForRun() const;
    // Whether one of the job's folders is among those the list vouched for, left unchecked.
    bool sendsIntoUncheckedFolder(const TransferJob &job) const;
    // One job over the main connection: the entry shown, the upload (with mayRetry a second one
    // after a folder check, when the list's knowledge of its folder may have proved wrong), the
    // entry's new state.
    void sendOnMainConnection(const TransferJob &job, bool mayRetry);
    // The entry of a sent or failed job takes its new state, and the report and totals follow.
    void noteSendResult(const QString &entryName, bool sent);
    // The jobs shared out between the main connection and connections - 1 extra ones.
    void sendJobsInParallel(int connections);
    UploadOrder orderFor(std::size_t jobIndex) const;
    // What sending one job takes; deleteFirst as "DeleteBefore" asks for the run's files.
    UploadOrder orderFor(const TransferJob &job, bool deleteFirst) const;
    // An extra connection's outcome applied to its entry, as sendOnMainConnection would; a file
    // of mayRetry (sent into a folder left unchecked) is tried once more after the folder check.
    void noteOutcome(const UploadOutcome &outcome, ParallelUploadPool &pool, QSet<quint64> &mayRetry);
    // One file's upload (AtomicUpload: to its temporary name, the attribute, with "HostFileSize"
    // the size check, the rename; or REST and STOR on the file itself when resuming); true when
    // all of it went through.
    bool sendFile(const UploadOrder &order, bool resume, bool soundOnFailure = true);
    bool publishFile(const UploadOrder &order);
    bool resumeFile(const UploadOrder &order);
    // Before the first file: the project's rename mode, found out in the folder of the first job
    // when not known yet (and then stored with the project), and the temporary files earlier
    // runs left behind removed, unless this run sends their files again.
    void preparePublishing();
    void findRenameMode(const QString &probeFolder);
    void removePartialUploads();
    // The file's temporary name may (left) or may not be on the server any more.
    void notePartialUpload(const QString &remotePath, bool left);
    // Stores the temporary names still on the server with the project, when they changed.
    void recordPartialUploads();
    // Changes one of the loaded project's settings and stores it; an empty value removes it.
    void storeProjectSetting(const QString &name, const QString &value);
    // "SITE CHMOD" with the attribute for one server file.
    void setPermissions(const QString &attribute, const QString &serverName);
    bool deleteOnServer(const QString &serverName);
    void refreshList();

    TransferContext m_transfer;
    ListUpdateContext m_list;
    Sounds &m_sounds;
    Messages &m_messages;
    ServerSession &m_session;
    TransferProgress &m_progress;
    ChangeCheck m_check;
    // The run under way: what it was asked, its jobs, what it did so far.
    UploadRequest m_request;
    TransferList m_jobs;
    UploadReport m_report;
    bool m_running = false;
    // The content of the jobs' files before the batch sent them, by entry name.
    QHash<QString, SentContent> m_contentBeforeSending;
    // Folders the file list knows to exist, left unchecked by makeRelativeFolders (case folded).
    QSet<QString> m_uncheckedFolders;
    // How this run's files are put in place (Unknown: straight to their names).
    RenameMode m_renameMode = RenameMode::Unknown;
    // Server paths whose temporary file may still be on the server.
    QSet<QString> m_partialUploads;
};

} // namespace loftwing
