#include "core/ftp/requestresult.h"

namespace loftwing::ftp {

namespace {

// Failures of the connection settings rather than of the network: an argument the SOCKS protocol
// cannot carry, a command or address family the SOCKS server does not support, a port setting
// that is no port, a SOCKS user name or password the server refused.
bool isSettingProblem(int code)
{
    switch (code) {
    case 10014:
    case 10042:
    case 10043:
    case 10047:
    case 20015:
        return true;
    default:
        return false;
    }
}

} // namespace

ErrorCategory errorCategoryOf(const FtpResult &result)
{
    if (result.ok())
        return ErrorCategory::None;
    if (result.code == kCodeAborted)
        return ErrorCategory::Aborted;
    if (result.permanent || isSettingProblem(result.code))
        return ErrorCategory::Permanent;
    // A reply that is not the one the request needed (350 missing before RNTO, a 1xx or 2xx where
    // another was expected), or a refusal.
    if ((result.code >= 100 && result.code < 400) || (result.code >= 500 && result.code < 600))
        return ErrorCategory::Permanent;
    return ErrorCategory::Retryable;
}

} // namespace loftwing::ftp
