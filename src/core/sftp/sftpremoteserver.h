#pragma once

#include "core/remote/remoteserver.h"

namespace loftwing::sftp {

class SftpClient;

// RemoteServer spoken as SFTP over a SftpClient. SFTP knows no current folder: this class keeps
// it (the login folder first) and makes every relative path absolute against it. Text transfers
// do not exist in SFTP; files always travel as they are.
class SftpRemoteServer final : public RemoteServer
{
public:
    explicit SftpRemoteServer(SftpClient &client) : m_client(client) {}

    SftpClient &client() { return m_client; }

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

    // The long lines ("ls -l" form) the server sent for the entries of a folder, one per entry,
    // joined by CR LF: the raw listing view shows them.
    ListingResult longListing(const QString &folder);
    // The path as the server is asked for it: absolute, "." and ".." taken out.
    QString absolutePath(const QString &path) const;

private:
    SftpClient &m_client;
    QString m_currentFolder = QStringLiteral("/");
};

} // namespace loftwing::sftp
