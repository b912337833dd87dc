#pragma once

#include <QString>

#include <vector>

namespace loftwing {

// One job of an upload, download or deletion run.
struct TSendObj
{
    qint64 Size = 0;
    QString RemoteDir;  // server folder in UNIX form, may be empty
    QString RemoteName; // server path of the file in UNIX form
    QString LocalName;  // full local path
    QString RemoteDate; // from a server listing (client mode)
    QString RemoteAttr; // from a server listing (client mode)
};

// The jobs of the current run, in order.
using TransferList = std::vector<TSendObj>;

} // namespace loftwing
