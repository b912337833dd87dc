#pragma once

#include "core/remote/remotelisting.h"
#include "core/remote/requestresult.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace loftwing {

// How upload() sends a file.
struct UploadOptions
{
    enum class Mode {
        Replace, // the server's file is replaced
        Resume,  // the upload continues where the server's file ends
        Append,  // the whole local file is added to the server's file
    };
    Mode mode = Mode::Replace;
    // Resume only: the byte the upload continues from; negative asks the server.
    qint64 resumeAt = -1;
    // Sent as text, in the line-ending form the protocol gives text (FTP: TYPE A); else the
    // bytes as they are.
    bool text = false;
};

// How download() fetches a file.
struct DownloadOptions
{
    // The local file is cut to resumeAt and continued; a negative resumeAt continues after the
    // local file's present size.
    bool resume = false;
    qint64 resumeAt = -1;
    bool text = false;
};

// What the upload run, the client mode, the command-line tool and the walks need of a server,
// whatever protocol reaches it. Every call blocks until it is done (waiting the way the
// connection's wait hook allows) and returns its result; a failed call also leaves its line in
// the session log. Server paths are absolute, or relative to the current folder.
class RemoteServer
{
public:
    virtual ~RemoteServer() = default;

    // Connects to the server (through proxy or SOCKS as the connection plan says) and logs in.
    virtual RequestResult open() = 0;
    virtual RequestResult logIn() = 0;
    virtual bool isConnected() const = 0;
    // Drops the connection at once, without a goodbye.
    virtual void disconnect() = 0;

    virtual FolderResult currentFolder() = 0;
    virtual RequestResult changeFolder(const QString &path) = 0;
    virtual RequestResult makeFolder(const QString &path) = 0;
    virtual RequestResult removeFolder(const QString &path) = 0;
    // Lists folders for a walk or a pane, one request per folder; each reader belongs to the
    // connection it was made on.
    virtual std::unique_ptr<RemoteFolderSource> folderReader(const FolderReadOptions &options) = 0;

    virtual SizeResult fileSize(const QString &path) = 0;
    virtual RequestResult deleteFile(const QString &path) = 0;
    virtual RequestResult rename(const QString &from, const QString &to) = 0;
    // Complete only with every byte (where the size is known) and the server's confirmation.
    virtual TransferResult upload(const QString &remotePath, const QString &localPath,
                                  const UploadOptions &options = {}) = 0;
    virtual TransferResult download(const QString &remotePath, const QString &localPath,
                                    const DownloadOptions &options = {}) = 0;
    // UNIX permissions as three octal digits ("755").
    virtual RequestResult setPermissions(const QString &path, const QString &octal) = 0;
    // The file's modification time, where the server can set it; a server that cannot refuses
    // with a Permanent result.
    virtual RequestResult setModificationTime(const QString &path, const QDateTime &time) = 0;
};

} // namespace loftwing
