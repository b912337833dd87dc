#pragma once

#include "core/projects/projectconfig.h"

#include <QString>

namespace loftwing {

class RemoteServer;

// Finds out how a server takes a file renamed onto the name of an existing one: two empty files
// go to temporary names in a folder and the first is renamed onto the second; where that is
// refused, the second is deleted and the rename tried again; where that is refused too, the
// server does not rename. Both files are removed afterwards.
class RenameProbe
{
public:
    explicit RenameProbe(RemoteServer &server);

    // folder is empty (the current folder) or ends with "/". Unknown when the empty files could
    // not be sent, so that nothing could be found out.
    RenameMode run(const QString &folder);

private:
    RemoteServer &m_server;
};

// The log line that says what the probe found ("+" or "!"); empty for Unknown.
QString renameModeLine(RenameMode mode);

} // namespace loftwing
