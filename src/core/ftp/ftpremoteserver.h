#pragma once

#include "core/remote/remoteserver.h"

#include <functional>

namespace loftwing::ftp {

class FtpClient;

// The server requests of the program spoken as FTP over one client: TYPE before each transfer,
// STOR/REST/APPE and RETR, MLSD or LIST (FtpFolderReader), MKD, RMD, DELE, RNFR/RNTO, SIZE, CWD, PWD, "SITE CHMOD" for the
// permissions and MFMT for the modification time.
class FtpRemoteServer final : public RemoteServer
{
public:
    explicit FtpRemoteServer(FtpClient &client) : m_client(client) {}

    RequestResult open() override;
    RequestResult logIn() override;
    bool isConnected() const override;
    void disconnect() override;

    FolderResult currentFolder() override;
    RequestResult changeFolder(const QString &path) override;
    RequestResult makeFolder(const QString &path) override;
    RequestResult removeFolder(const QString &path) override;
    std::unique_ptr<RemoteFolderSource> folderReader(const FolderReadOptions &options) override;

    SizeResult fileSize(const QString &path) override;
    RequestResult deleteFile(const QString &path) override;
    RequestResult rename(const QString &from, const QString &to) override;
    TransferResult upload(const QString &remotePath, const QString &localPath,
                          const UploadOptions &options = {}) override;
    TransferResult download(const QString &remotePath, const QString &localPath,
                            const DownloadOptions &options = {}) override;
    RequestResult setPermissions(const QString &path, const QString &octal) override;
    RequestResult setModificationTime(const QString &path, const QDateTime &time) override;

    FtpClient &client() { return m_client; }

private:
    // TYPE A for text, else TYPE I (sent only when another type is in force), then the transfer.
    TransferResult inTransferType(bool text, const std::function<TransferResult()> &transfer);

    FtpClient &m_client;
};

} // namespace loftwing::ftp
