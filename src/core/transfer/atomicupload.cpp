/*
 * Uploads one file to the server either straight to its name or under a temporary name that is
 * renamed into place once size and permissions are right. During the delete and rename commands
 * around that, setQuiet() tells the quietChanged listener, and shownLine() puts the real name in
 * place of the temporary one in text shown to the user; both names are set only while send() runs.
 */
#include "core/transfer/atomicupload.h"

#include "core/remote/partialupload.h"
#include "core/remote/remoteserver.h"

namespace loftwing {

AtomicUpload::AtomicUpload(RemoteServer &server) : m_server(server)
{
}

void AtomicUpload::setQuiet(bool quiet)
{
    m_quiet = quiet;
    if (quietChanged)
        quietChanged(quiet);
}

QString AtomicUpload::shownLine(const QString &line) const
{
    if (m_temporaryName.isEmpty() || !line.contains(m_temporaryName))
        return line;
    return QString(line).replace(m_temporaryName, m_realName);
}

bool AtomicUpload::finishStored(const UploadOrder &order, const QString &path)
{
    // Only a three-character attribute, such as 644, is sent as permissions.
    if (order.attribute.size() == 3)
        m_server.setPermissions(path, order.attribute);
    // The size check asks the server for the stored size and compares it with order.size.
    return !order.checkSize || m_server.fileSize(path).size == order.size;
}

AtomicUploadResult AtomicUpload::sendDirect(const UploadOrder &order)
{
    AtomicUploadResult result;
    if (order.deleteFirst)
        m_server.deleteFile(order.remotePath);
    UploadOptions options;
    options.text = order.ascii;
    const TransferResult stored = m_server.upload(order.remotePath, order.localPath, options);
    result.bytes = stored.bytes;
    result.sent = stored.ok() && stored.bytes == order.size && finishStored(order, order.remotePath);
    return result;
}

AtomicUploadResult AtomicUpload::send(const UploadOrder &order)
{
    // An unknown rename mode is handled like a direct upload.
    if (order.renameMode == RenameMode::Direct || order.renameMode == RenameMode::Unknown)
        return sendDirect(order);

    const QString temporary = partialupload::temporaryPath(order.remotePath);
    m_temporaryName = partialupload::fileNameOf(temporary);
    m_realName = partialupload::fileNameOf(order.remotePath);
    AtomicUploadResult result;
    UploadOptions options;
    options.text = order.ascii;
    const TransferResult stored = m_server.upload(temporary, order.localPath, options);
    result.bytes = stored.bytes;
    // Marked as left until the rename succeeds or discardTemporary() has decided.
    result.temporaryLeft = true;
    if (!stored.ok() || stored.bytes != order.size || !finishStored(order, temporary)) {
        discardTemporary(temporary, result);
    } else {
        setQuiet(true);
        // Where the server cannot rename over a file, the old one goes just before the rename:
        // the name is missing for one round trip only.
        if (order.deleteFirst || order.renameMode == RenameMode::DeleteThenRename)
            m_server.deleteFile(order.remotePath);
        const RequestResult renamed = m_server.rename(temporary, order.remotePath);
        setQuiet(false);
        if (renamed.ok()) {
            result.sent = true;
            result.temporaryLeft = false;
        } else {
            // The server's error text is preferred over its reply text, with the temporary name
            // shown as the real name.
            result.failureLine = QStringLiteral("! ") + order.remotePath
                                 + QStringLiteral(" wurde gesendet, konnte aber nicht an seinen Platz umbenannt werden: ")
                                 + shownLine(renamed.errorText.isEmpty() ? renamed.replyText : renamed.errorText);
            discardTemporary(temporary, result);
        }
    }
    m_temporaryName.clear();
    m_realName.clear();
    return result;
}

void AtomicUpload::discardTemporary(const QString &temporary, AtomicUploadResult &result)
{
    // Without a connection nothing can be deleted, so temporaryLeft stays as send() set it.
    if (!m_server.isConnected())
        return;
    setQuiet(true);
    // Success or a permanent refusal clears temporaryLeft; a failure of any other category keeps
    // it set.
    const RequestResult deleted = m_server.deleteFile(temporary);
    setQuiet(false);
    // A refusal means mostly that there is no such file: the transfer never began.
    result.temporaryLeft = !deleted.ok() && deleted.category != ErrorCategory::Permanent;
}

} // namespace loftwing
