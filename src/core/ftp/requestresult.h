#pragma once

#include "core/ftp/ftptypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace loftwing::ftp {

// Whether a failed request is worth another attempt.
//
//   None       the request succeeded.
//   Retryable  the same request may succeed later, on this session or a new one: the connection
//              was lost or refused (421, 600, socket errors), no reply came in time (428), a
//              data stream broke or ended short (426), the server answered 4xx.
//   Permanent  asking again gives the same answer: the server refused with 5xx (501 for an
//              argument holding CR, LF or NUL included) or an unexpected 1xx/2xx/3xx reply, the
//              local file cannot be read or written, the certificate was refused, the port
//              setting is not a port (10043).
//   Aborted    the user stopped the request (427): nothing is retried automatically.
enum class ErrorCategory { None, Retryable, Permanent, Aborted };

// The category of a step's outcome, by the rule above.
ErrorCategory errorCategoryOf(const FtpResult &result);

// What one request of FtpClient returns.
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

// store() and retrieve(): the bytes moved are in `bytes`.
using TransferResult = RequestResult;

// printDirectory(): the folder the server reported.
struct FolderResult : RequestResult
{
    QString folder;
};

// size(): the file's size in bytes; -1 when unknown.
struct SizeResult : RequestResult
{
    qint64 size = -1;
};

// list(): the listing as the server sent it.
struct ListingResult : RequestResult
{
    QByteArray listing;
};

// logIn(): whether the server let us in, and whether TLS protects the control connection.
// On failure `step` names the request that failed: Auth when explicit TLS was refused (the
// credentials were never sent), else Login; code and errorText are that request's.
struct LoginResult : RequestResult
{
    FtpRequest step = FtpRequest::Login;
    bool secured = false;
};

// features(): the features the server named after FEAT, one per entry.
struct FeaturesResult : RequestResult
{
    QStringList features;
};

} // namespace loftwing::ftp
