/*
 * Maps the generic remote-server requests one by one onto FtpClient calls, so the session state
 * (connection, current folder, transfer type) lives only in the shared client. Transfers turn
 * their option structs into the client's store and retrieve options and first set ASCII or binary
 * type. A failed type change is returned without any transfer. Permission and time changes go out
 * as raw commands.
 */
#include "core/ftp/ftpremoteserver.h"

#include "core/ftp/ftpclient.h"
#include "core/ftp/ftpfolderreader.h"

namespace loftwing::ftp {

RequestResult FtpRemoteServer::open()
{
    return m_client.open();
}

RequestResult FtpRemoteServer::logIn()
{
    return m_client.logIn();
}

bool FtpRemoteServer::isConnected() const
{
    return m_client.connected();
}

void FtpRemoteServer::disconnect()
{
    m_client.abort();
}

FolderResult FtpRemoteServer::currentFolder()
{
    return m_client.printDirectory();
}

RequestResult FtpRemoteServer::changeFolder(const QString &path)
{
    return m_client.changeDirectory(path);
}

RequestResult FtpRemoteServer::makeFolder(const QString &path)
{
    return m_client.makeDirectory(path);
}

RequestResult FtpRemoteServer::removeFolder(const QString &path)
{
    return m_client.removeDirectory(path);
}

std::unique_ptr<RemoteFolderSource> FtpRemoteServer::folderReader(const FolderReadOptions &options)
{
    // The reader holds a reference to the same client and uses the constructor that takes features
    // from the client, so it must not outlive that client.
    return std::make_unique<FtpFolderReader>(m_client, options);
}

SizeResult FtpRemoteServer::fileSize(const QString &path)
{
    return m_client.size(path);
}

RequestResult FtpRemoteServer::deleteFile(const QString &path)
{
    return m_client.deleteFile(path);
}

RequestResult FtpRemoteServer::rename(const QString &from, const QString &to)
{
    return m_client.rename(from, to);
}

TransferResult FtpRemoteServer::upload(const QString &remotePath, const QString &localPath,
                                       const UploadOptions &options)
{
    StoreOptions store;
    // Any mode other than Resume or Append becomes Replace.
    store.mode = options.mode == UploadOptions::Mode::Resume   ? StoreOptions::Mode::Resume
                 : options.mode == UploadOptions::Mode::Append ? StoreOptions::Mode::Append
                                                                : StoreOptions::Mode::Replace;
    store.resumeAt = options.resumeAt;
    return inTransferType(options.text, [&] { return m_client.store(remotePath, localPath, store); });
}

TransferResult FtpRemoteServer::download(const QString &remotePath, const QString &localPath,
                                         const DownloadOptions &options)
{
    RetrieveOptions retrieve;
    retrieve.resume = options.resume;
    retrieve.resumeAt = options.resumeAt;
    return inTransferType(options.text, [&] { return m_client.retrieve(remotePath, localPath, retrieve); });
}

TransferResult FtpRemoteServer::inTransferType(bool text, const std::function<TransferResult()> &transfer)
{
    // The TYPE result is returned as the transfer's result, so callers see a refused type the same
    // way as a failed transfer. The lambda runs only after success.
    const TransferResult type = m_client.setType(text ? TransferType::Ascii : TransferType::Binary);
    return type.ok() ? transfer() : type;
}

RequestResult FtpRemoteServer::setPermissions(const QString &path, const QString &octal)
{
    // Example: octal "644" and path "a.txt" send "SITE CHMOD 644 a.txt". The path goes last and
    // unquoted, so spaces in it are sent as they are.
    return m_client.raw(QStringLiteral("SITE CHMOD ") + octal + u' ' + path);
}

RequestResult FtpRemoteServer::setModificationTime(const QString &path, const QDateTime &time)
{
    // MFMT (draft-somers-ftp-mfxx): the time in UTC as YYYYMMDDHHMMSS. A server without it
    // answers 500 or 502, which counts as a refusal.
    return m_client.raw(QStringLiteral("MFMT ") + time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + u' '
                        + path);
}

} // namespace loftwing::ftp
