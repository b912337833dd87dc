#pragma once

#include <QString>

#include <vector>

namespace loftwing {

// One job of an upload, download or deletion run.
struct TransferJob
{
    qint64 size = 0;
    QString remoteFolder;  // server folder in UNIX form, may be empty
    QString remotePath; // server path of the file in UNIX form
    QString localPath;  // full local path
    QString remoteDate; // from a server listing (client mode)
    QString remoteAttributes; // from a server listing (client mode)
};

// The jobs of the current run, in order.
using TransferList = std::vector<TransferJob>;

} // namespace loftwing
