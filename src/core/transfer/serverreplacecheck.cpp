#include "core/transfer/serverreplacecheck.h"

#include "core/base/logsink.h"
#include "core/client/overwritequestion.h"
#include "core/client/replacepolicy.h"
#include "core/remote/remoteserver.h"
#include "core/transfer/serversession.h"

#include <QFileInfo>

#include <optional>

namespace loftwing {

ServerReplaceCheck::ServerReplaceCheck(ServerSession &session, ReplacePolicy &policy, LogSink &log)
    : m_session(session), m_policy(policy), m_log(log)
{
}

const QList<ListingEntry> &ServerReplaceCheck::filesIn(const QString &folder)
{
    const auto found = m_listedFolders.constFind(folder);
    if (found != m_listedFolders.cend())
        return *found;
    QList<ListingEntry> files;
    m_session.runRequest([&] {
        const std::unique_ptr<RemoteFolderSource> reader = m_session.server().folderReader({});
        const std::optional<ListingReadResult> listing = reader->listFolder(folder);
        // Back to the folder the uploads' relative paths start from.
        reader->finish();
        if (!listing)
            return false;
        for (const ListingEntry &entry : listing->entries) {
            if (!entry.isFolder)
                files.append(entry);
        }
        return true;
    });
    return *m_listedFolders.insert(folder, files);
}

bool ServerReplaceCheck::mayUpload(const TransferJob &job)
{
    if (!m_policy.asks())
        return true;
    const qsizetype slash = job.remotePath.lastIndexOf(u'/');
    const QString name = job.remotePath.mid(slash + 1);
    const QString folder = slash < 0 ? m_session.serverFolder() : slash == 0 ? QStringLiteral("/")
                                                                             : job.remotePath.left(slash);
    for (const ListingEntry &entry : filesIn(folder)) {
        if (entry.name != name)
            continue;
        const OverwriteQuestion question(TransferDirection::Upload, name,
                                         FileFacts::fromListing(entry.size, entry.dateText),
                                         FileFacts::ofLocalFile(job.localPath));
        if (m_policy.mayReplace(question))
            return true;
        m_log.writeToLog(QStringLiteral("+ Nicht ersetzt, die Datei auf dem Server bleibt: ") + job.remotePath);
        return false;
    }
    return true;
}

} // namespace loftwing
