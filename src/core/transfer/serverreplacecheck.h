#pragma once

#include "core/filelist/transferlist.h"
#include "core/remote/remotelisting.h"

#include <QHash>
#include <QList>
#include <QString>

namespace loftwing {

class LogSink;
class ReplacePolicy;
class ServerSession;

// Before an upload writes over a server file: the facts of the file there, from one listing of
// each server folder the uploads go to (read once per operation), and the replace policy's
// answer when the two files differ. A folder that cannot be listed (it does not exist yet) holds
// nothing to ask about.
class ServerReplaceCheck
{
public:
    ServerReplaceCheck(ServerSession &session, ReplacePolicy &policy, LogSink &log);

    // True when the job may go: no file of its name on the server, an identical one, or the
    // policy allows the replacement.
    bool mayUpload(const TransferJob &job);

private:
    const QList<ListingEntry> &filesIn(const QString &folder);

    ServerSession &m_session;
    ReplacePolicy &m_policy;
    LogSink &m_log;
    QHash<QString, QList<ListingEntry>> m_listedFolders;
};

} // namespace loftwing
