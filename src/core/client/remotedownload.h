#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace loftwing {

class AbortFlag;
class RemoteServer;
class LogSink;
class RemoteFolderSource;

// How a download of files or folders went.
struct DownloadReport
{
    int filesDone = 0;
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
//   left by an earlier attempt is continued (REST) rather than fetched again.
//
// Requests go to a logged-in client; folders are walked with RemoteTreeWalk over source.
class RemoteDownload
{
public:
    RemoteDownload(RemoteServer &server, RemoteFolderSource &source, const AbortFlag &abortFlag, LogSink &log);

    // Called with the total size of the files of a folder tree once the tree was walked, before
    // its files are fetched: a progress display learns how many bytes are coming.
    void setTreeSizeHook(std::function<void(qint64)> hook) { m_treeSizeHook = std::move(hook); }

    // One server file into targetFolder under its own name; size is what its listing said (-1:
    // unknown).
    DownloadReport downloadFile(const QString &serverPath, qint64 size, const QString &targetFolder);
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
    DownloadReport downloadTree(const QString &serverFolder, const QString &targetFolder, bool intoOwnFolder);
    // Fetches one file to localPath, which lies inside insideFolder.
    bool fetch(const QString &serverPath, qint64 size, const QString &localPath, const QString &insideFolder);
    // Makes folder and its missing parents below insideFolder, refusing links and files on the way.
    bool makeFolders(const QString &insideFolder, const QString &folder);
    void refuseName(const QString &serverPath, DownloadReport &report);
    bool mayGoOn() const;

    RemoteServer &m_server;
    RemoteFolderSource &m_source;
    const AbortFlag &m_abortFlag;
    LogSink &m_log;
    std::function<void(qint64)> m_treeSizeHook;
};

} // namespace loftwing
