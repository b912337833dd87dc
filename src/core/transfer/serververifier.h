#pragma once

#include "core/client/remotetreewalk.h"
#include "core/client/serververification.h"
#include "core/transfer/transfercontext.h"

#include <optional>

namespace loftwing {

class FileList;
class ServerSession;

// What a check of the server found: the comparison and the walk it was made from.
struct ServerCheck
{
    VerificationReport report;
    RemoteTree tree;

    // Nothing differs and the whole server folder was walked.
    bool clean() const { return report.clean() && tree.complete && tree.skippedFolders.isEmpty(); }
};

// "Server prüfen": walks the loaded project's server folder over the session (one request of
// its gate, so that Stop and the busy state apply) and compares what it finds with the file
// list. The window and loftwing-cli verify both run it. With more than one connection the
// folders are listed over extra connections as well (ParallelFolderReader); the findings are
// the same.
class ServerVerifier
{
public:
    // connections: how many the walk may use; 0 takes the project's "Parallele Übertragungen".
    ServerVerifier(ServerSession &session, const TransferContext &transfer, const FileList &list,
                   int connections = 0);

    // Connects unless logged in; nothing when no connection came about or the walk was refused.
    std::optional<ServerCheck> run();

private:
    ServerSession &m_session;
    TransferContext m_transfer;
    const FileList &m_list;
    int m_connections;
};

} // namespace loftwing
