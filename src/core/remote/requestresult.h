#pragma once

#include <QByteArray>
#include <QString>

namespace loftwing {

// Whether a failed request is worth another attempt.
//
//   None       the request succeeded.
//   Retryable  the same request may succeed later, on this session or a new one: the connection
//              was lost or refused, no reply came in time, a data stream broke or ended short,
//              the server answered that it cannot do it now.
//   Permanent  asking again gives the same answer: the server refused, the local file cannot be
//              read or written, the certificate or host key was refused, a setting is wrong.
//   Aborted    the user stopped the request: nothing is retried automatically.
enum class ErrorCategory { None, Retryable, Permanent, Aborted };

// What one request to a server returns, whatever the protocol. The codes are those of FTP and
// of the error texts the session log shows for them.
struct RequestResult
{
    int code = 0;        // 0 on success; else the reply code, 426, 427, 428, 501, 600 or a Winsock number
    QString errorText;   // why it failed ("550 Gibt es nicht", "426 Zeitüberschreitung"); empty on success
    int replyCode = 0;   // the code of the last reply the server sent during the request; 0 when none
    QString replyText;   // that reply's lines joined by CR LF
    qint64 bytes = 0;    // data bytes a transfer or listing moved, also when it failed
    ErrorCategory category = ErrorCategory::None;

    bool ok() const { return code == 0; }
    bool retryable() const { return category == ErrorCategory::Retryable; }
};

// Uploads and downloads: the bytes moved are in `bytes`.
using TransferResult = RequestResult;

// The current folder as the server reported it.
struct FolderResult : RequestResult
{
    QString folder;
};

// A file's size in bytes; -1 when unknown.
struct SizeResult : RequestResult
{
    qint64 size = -1;
};

// A folder listing as the server sent it.
struct ListingResult : RequestResult
{
    QByteArray listing;
};

} // namespace loftwing
