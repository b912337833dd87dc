#pragma once

#include "core/remote/remoteserver.h"
#include "core/transfer/progressline.h"

#include <optional>

namespace loftwing {
class TransferProgress;
} // namespace loftwing

namespace loftwing::cli {

// The server a download works with, seen on its way: every request goes on to the real server
// unchanged, and the downloads passing through tell the progress line which file is under way
// and how many are done. The bytes come from the connection's TransferProgress, whose total
// the caller sets (the file's size, or the tree's once it was walked).
class DownloadProgress : public RemoteServer
{
public:
    DownloadProgress(RemoteServer &server, TransferProgress &progress);

    // Files in all, when known (one file); else only the files done are shown.
    void setFilesTotal(int files) { m_filesTotal = files; }
    // The download is over: no more state.
    void finish() { m_started = false; }
    // The state from the first file on until finish().
    std::optional<ProgressLineState> state() const;

    RequestResult open() override { return m_server.open(); }
    RequestResult logIn() override { return m_server.logIn(); }
    bool isConnected() const override { return m_server.isConnected(); }
    void disconnect() override { m_server.disconnect(); }
    FolderResult currentFolder() override { return m_server.currentFolder(); }
    RequestResult changeFolder(const QString &path) override { return m_server.changeFolder(path); }
    RequestResult makeFolder(const QString &path) override { return m_server.makeFolder(path); }
    RequestResult removeFolder(const QString &path) override { return m_server.removeFolder(path); }
    std::unique_ptr<RemoteFolderSource> folderReader(const FolderReadOptions &options) override
    {
        return m_server.folderReader(options);
    }
    SizeResult fileSize(const QString &path) override { return m_server.fileSize(path); }
    RequestResult deleteFile(const QString &path) override { return m_server.deleteFile(path); }
    RequestResult rename(const QString &from, const QString &to) override { return m_server.rename(from, to); }
    TransferResult upload(const QString &remotePath, const QString &localPath, const UploadOptions &options) override
    {
        return m_server.upload(remotePath, localPath, options);
    }
    TransferResult download(const QString &remotePath, const QString &localPath,
                            const DownloadOptions &options) override;
    RequestResult setPermissions(const QString &path, const QString &octal) override
    {
        return m_server.setPermissions(path, octal);
    }
    RequestResult setModificationTime(const QString &path, const QDateTime &time) override
    {
        return m_server.setModificationTime(path, time);
    }

private:
    RemoteServer &m_server;
    TransferProgress &m_progress;
    bool m_started = false;
    int m_filesDone = 0;
    int m_filesTotal = -1;
    QString m_current;
};

} // namespace loftwing::cli
