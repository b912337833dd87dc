#pragma once

#include "core/ftp/ftptypes.h"
#include "core/remote/requestresult.h"

#include <QStringList>

namespace loftwing::ftp {

// The results are the program's own, shared with every protocol; the engine names them here too.
using loftwing::ErrorCategory;
using loftwing::FolderResult;
using loftwing::ListingResult;
using loftwing::RequestResult;
using loftwing::SizeResult;
using loftwing::TransferResult;

// The category of an FTP step's outcome:
//   Retryable  421, 600, socket errors, 428 (no reply in time), 426 (a data stream broke or ended
//              short), any 4xx reply.
//   Permanent  5xx (501 for an argument holding CR, LF or NUL included) or an unexpected 1xx/2xx/
//              3xx reply, a local file that cannot be read or written, a refused certificate, a
//              port setting that is no port (10043).
//   Aborted    427, the user stopped it.
ErrorCategory errorCategoryOf(const FtpResult &result);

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
