#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace loftwing {

class AbortFlag;
class RemoteServer;
class LogSink;
class RemoteFolderSource;
class ReplacePolicy;
struct FileFacts;

// How a download of files or folders went.
struct DownloadReport
{
    int filesDone = 0;
    int filesReplaced = 0; // of the files done, those written over a local file that was there
    int filesSkipped = 0;  // local files the replace policy kept; not fetched
    int filesFailed = 0;  // transfer failed, ended short, or the local side was unusable
    int namesRefused = 0; // server names that cannot be local names
    qint64 bytes = 0;     // the sizes of the files done
    QStringList localFiles; // the local paths of the files done, in the order fetched
    bool stopped = false; // the abort flag or a lost connection ended it early
    int foldersSkipped = 0; // folders a walk did not enter (too deep, or a link back up the tree)
    int linesSkipped = 0;   // listing lines of the walked folders that could not be read

    bool ok() const
    {
        return filesFailed == 0 && namesRefused == 0 && foldersSkipped == 0 && linesSkipped == 0 && !stopped;
    }
};

// Fetches server files and folder trees into a local folder, safely:
//
// - a server name becomes a local name only when it is one usable component (downloadpaths.h);
//   others are passed over with a log line, their control characters escaped;
// - every local path lies inside the chosen folder;
// - nothing is written through a symbolic link: each folder made below the chosen folder, the
//   target and its partial file are checked with lstat before and after they are made;
// - a file is fetched into its partial file beside the target (downloadpaths::partialFileOf)
//   and renamed over the target only when it is complete: its size equals the size the listing
//   gave, or, when the listing gave none, the transfer ended without an error. A partial file
//   left by an earlier attempt is continued (REST) rather than fetched again. Without partial
//   files (the project's "Keine Temp-Dateien verwenden") the file is written straight to its
//   name, and a transfer that breaks leaves it incomplete;
// - a local file that is there already is written over only as the replace policy allows (it
//   may ask); without a policy it is replaced.
//
// Requests go to a logged-in client; folders are walked with RemoteTreeWalk over source.
class RemoteDownload
{
public:
    RemoteDownload(RemoteServer &server, RemoteFolderSource &source, const AbortFlag &abortFlag, LogSink &log);

    // Called with the total size of the files of a folder tree once the tree was walked, before
    // its files are fetched: a progress display learns how many bytes are coming.
    void setTreeSizeHook(std::function<void(qint64)> hook) { m_treeSizeHook = std::move(hook); }
    // Asks before a local file is written over; not owned, null replaces without asking.
    void setReplacePolicy(ReplacePolicy *policy) { m_replacePolicy = policy; }
    // True (the default): through partial files; false: straight to the local name.
    void setUsesPartialFiles(bool on) { m_usesPartialFiles = on; }
    // "Rest einer Datei empfangen": a local file shorter than the server's is continued (REST)
    // rather than replaced; with partial files through a copy of it, so that the local file
    // stays whole until the rest arrived.
    void setContinuesShorterFiles(bool on) { m_continuesShorterFiles = on; }

    // One server file into targetFolder under its own name; size is what its listing said (-1:
    // unknown), dateText its listing's time (for the question before a local file is replaced).
    DownloadReport downloadFile(const QString &serverPath, qint64 size, const QString &targetFolder,
                                const QString &dateText = QString());
    // One server file to localPath, a path the user's side chose (a file-list entry below the
    // project's root folder); refused unless it lies inside insideFolder.
    DownloadReport downloadFileTo(const QString &serverPath, qint64 size, const QString &localPath,
                                  const QString &insideFolder);
    // A server folder with everything below it into targetFolder/<its name>, keeping the tree;
    // the server's root "/" goes straight into targetFolder.
    DownloadReport downloadFolder(const QString &serverFolder, const QString &targetFolder);
    // What a server folder holds, with everything below it, straight into targetFolder.
    DownloadReport downloadFolderContents(const QString &serverFolder, const QString &targetFolder);

private:
    // What became of one file.
    enum class Fetched { Written, Replaced, Skipped, Failed };

    DownloadReport downloadTree(const QString &serverFolder, const QString &targetFolder, bool intoOwnFolder);
    // Fetches one file to localPath, which lies inside insideFolder.
    Fetched fetch(const QString &serverPath, const FileFacts &server, const QString &localPath,
                  const QString &insideFolder);
    // The transfer itself, through the partial file or straight; true when the file is complete
    // at localPath.
    bool fetchThroughPartialFile(const QString &serverPath, qint64 size, const QString &localPath, bool continues);
    bool fetchStraight(const QString &serverPath, qint64 size, const QString &localPath, bool continues);
    void note(Fetched fetched, const QString &localPath, DownloadReport &report);
    // Makes folder and its missing parents below insideFolder, refusing links and files on the way.
    bool makeFolders(const QString &insideFolder, const QString &folder);
    void refuseName(const QString &serverPath, DownloadReport &report);
    bool mayGoOn() const;

    RemoteServer &m_server;
    RemoteFolderSource &m_source;
    const AbortFlag &m_abortFlag;
    LogSink &m_log;
    std::function<void(qint64)> m_treeSizeHook;
    ReplacePolicy *m_replacePolicy = nullptr;
    bool m_usesPartialFiles = true;
    bool m_continuesShorterFiles = false;
};

} // namespace loftwing
