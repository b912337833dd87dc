#include "core/sftp/sftpremoteserver.h"

#include "core/ftp/ftptypes.h"
#include "core/sftp/sftpclient.h"
#include "core/sftp/sftpfolderreader.h"

#include <QStringList>

namespace loftwing::sftp {

namespace {

RequestResult refusal(int code, const QString &text)
{
    RequestResult result;
    result.code = code;
    result.errorText = text;
    result.category = ErrorCategory::Permanent;
    return result;
}

} // namespace

QString SftpRemoteServer::absolutePath(const QString &path) const
{
    const QString joined = path.startsWith(u'/') ? path : m_currentFolder + u'/' + path;
    QStringList parts;
    for (const QString &part : joined.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return u'/' + parts.join(u'/');
}

RequestResult SftpRemoteServer::open()
{
    return m_client.open();
}

RequestResult SftpRemoteServer::logIn()
{
    const RequestResult loggedIn = m_client.logIn();
    if (loggedIn.ok())
        m_currentFolder = m_client.loginFolder().isEmpty() ? QStringLiteral("/") : m_client.loginFolder();
    return loggedIn;
}

bool SftpRemoteServer::isConnected() const
{
    return m_client.connected();
}

void SftpRemoteServer::disconnect()
{
    m_client.abort();
}

FolderResult SftpRemoteServer::currentFolder()
{
    FolderResult result;
    if (!m_client.connected()) {
        static_cast<RequestResult &>(result) = refusal(600, QStringLiteral("600 Keine Verbindung zum Server"));
        result.category = ErrorCategory::Retryable;
        return result;
    }
    result.folder = m_currentFolder;
    return result;
}

RequestResult SftpRemoteServer::changeFolder(const QString &path)
{
    const QString target = absolutePath(path);
    const AttributesResult found = m_client.stat(target);
    if (!found.ok())
        return found;
    if (!found.attributes.isFolder())
        return refusal(550, QStringLiteral("550 Kein Ordner: ") + target);
    m_currentFolder = target;
    return {};
}

RequestResult SftpRemoteServer::makeFolder(const QString &path)
{
    return m_client.makeFolder(absolutePath(path));
}

RequestResult SftpRemoteServer::removeFolder(const QString &path)
{
    return m_client.removeFolder(absolutePath(path));
}

std::unique_ptr<RemoteFolderSource> SftpRemoteServer::folderReader(const FolderReadOptions &options)
{
    return std::make_unique<SftpFolderReader>(*this, options);
}

SizeResult SftpRemoteServer::fileSize(const QString &path)
{
    SizeResult result;
    const AttributesResult found = m_client.stat(absolutePath(path));
    static_cast<RequestResult &>(result) = found;
    if (found.ok())
        result.size = found.attributes.size;
    return result;
}

RequestResult SftpRemoteServer::deleteFile(const QString &path)
{
    return m_client.removeFile(absolutePath(path));
}

RequestResult SftpRemoteServer::rename(const QString &from, const QString &to)
{
    return m_client.rename(absolutePath(from), absolutePath(to));
}

TransferResult SftpRemoteServer::upload(const QString &remotePath, const QString &localPath,
                                        const UploadOptions &options)
{
    SftpChannel::UploadMode mode = SftpChannel::UploadMode::Replace;
    if (options.mode == UploadOptions::Mode::Resume)
        mode = SftpChannel::UploadMode::Resume;
    else if (options.mode == UploadOptions::Mode::Append)
        mode = SftpChannel::UploadMode::Append;
    return m_client.upload(absolutePath(remotePath), localPath, mode, options.resumeAt);
}

TransferResult SftpRemoteServer::download(const QString &remotePath, const QString &localPath,
                                          const DownloadOptions &options)
{
    return m_client.download(absolutePath(remotePath), localPath, options.resume, options.resumeAt);
}

RequestResult SftpRemoteServer::setPermissions(const QString &path, const QString &octal)
{
    bool valid = false;
    const uint mode = octal.toUInt(&valid, 8);
    if (!valid || octal.size() != 3)
        return refusal(ftp::kCodeBadArgument, QStringLiteral("501 Keine Rechte in drei Oktalziffern: ") + octal);
    return m_client.setPermissions(absolutePath(path), mode);
}

RequestResult SftpRemoteServer::setModificationTime(const QString &path, const QDateTime &time)
{
    if (!time.isValid())
        return refusal(ftp::kCodeBadArgument, QStringLiteral("501 Keine gültige Zeit"));
    return m_client.setModificationTime(absolutePath(path), time.toSecsSinceEpoch());
}

ListingResult SftpRemoteServer::longListing(const QString &folder)
{
    ListingResult result;
    const FolderEntriesResult read = m_client.readFolder(absolutePath(folder));
    static_cast<RequestResult &>(result) = read;
    for (const SftpNameEntry &entry : read.entries) {
        result.listing += (entry.longName.isEmpty() ? entry.name : entry.longName).toUtf8();
        result.listing += "\r\n";
    }
    result.bytes = result.listing.size();
    return result;
}

} // namespace loftwing::sftp
