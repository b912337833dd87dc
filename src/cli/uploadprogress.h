#pragma once

#include "core/transfer/progressline.h"

#include <QObject>
#include <QString>

#include <optional>

namespace loftwing {
class SessionAssembly;
class Workspace;
} // namespace loftwing

namespace loftwing::cli {

// What the progress line shows of an upload run, gathered from what the run already reports:
// the bytes of the batch from the connection's TransferProgress (the extra connections' bytes
// included), the file under way from the status line, and the files done from the entries the
// run brings up to date (sent) or marks as failed. The files still to send are the list's
// totals: a sent file leaves them, a failed one stays in them.
class UploadProgress : public QObject
{
public:
    UploadProgress(Workspace &workspace, SessionAssembly &assembly);

    // The state while the run's upload is under way; none before and after it.
    std::optional<ProgressLineState> state() const;

    // The status text as the line shows it: without "Upload : " and with paths below the root
    // folder relative to it.
    static QString shownName(const QString &status, const QString &rootFolder);

private:
    bool sending() const;

    Workspace &m_workspace;
    SessionAssembly &m_assembly;
    QString m_status;
    int m_sent = 0;
    int m_failed = 0;
};

} // namespace loftwing::cli
