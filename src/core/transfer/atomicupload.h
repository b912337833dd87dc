#pragma once

#include "core/transfer/uploadorder.h"

#include <QString>

#include <functional>

namespace loftwing {

class RemoteServer;

// What became of one file sent by AtomicUpload.
struct AtomicUploadResult
{
    bool sent = false;          // the file is in place under its name, every check passed
    qint64 bytes = 0;           // data bytes the transfer moved
    bool temporaryLeft = false; // its temporary name may still be on the server
    // A "!" line for the log when the rename failed (the engine's lines do not show it); empty
    // otherwise.
    QString failureLine;
};

// Sends one file so that the server holds either its old or its new version, never a part: the
// transfer goes to the temporary name (partialupload::temporaryPath) in the target folder, the
// attribute is set and the size checked there, and only then is it renamed over the real name
// (after deleting the old file where the server cannot rename over it, or "DeleteBefore" asks
// for it). A file that fails leaves the old version in place and its temporary file removed while
// the connection lasts. With RenameMode::Direct the file goes straight to its name, as a server
// without renames needs it.
//
// The session log shows the real names only: shownLine() puts the real name into a line of the
// transfer, and the requests of the rename and of the clean-up are quiet (isQuiet()), their lines
// meant for the debug lines, their failures for no one.
class AtomicUpload
{
public:
    explicit AtomicUpload(RemoteServer &server);

    // Called as the quiet requests begin (true) and end (false).
    std::function<void(bool quiet)> quietChanged;

    AtomicUploadResult send(const UploadOrder &order);

    // A line of the engine as the log shows it: the temporary name replaced by the real one.
    QString shownLine(const QString &line) const;
    bool isQuiet() const { return m_quiet; }

private:
    AtomicUploadResult sendDirect(const UploadOrder &order);
    // The attribute and the size check on the file just stored under path.
    bool finishStored(const UploadOrder &order, const QString &path);
    // Removes the temporary file after a failure, unless the connection is gone.
    void discardTemporary(const QString &temporary, AtomicUploadResult &result);
    void setQuiet(bool quiet);

    RemoteServer &m_server;
    bool m_quiet = false;
    // The file names the log shows differently while a file is sent; empty between files.
    QString m_temporaryName;
    QString m_realName;
};

} // namespace loftwing
