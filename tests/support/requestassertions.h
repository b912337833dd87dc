#pragma once

#include "core/ftp/requestresult.h"

#include <gtest/gtest.h>

namespace loftwing::test {

// Passes when the request succeeded; otherwise fails showing its code and text.
inline testing::AssertionResult succeeded(const ftp::RequestResult &result)
{
    if (result.ok())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "failed with " << result.code << ": " << result.errorText.toStdString();
}

// Passes when the request failed with the code; otherwise shows what happened instead.
inline testing::AssertionResult failedWith(const ftp::RequestResult &result, int code)
{
    if (result.code == code)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected code " << code << ", got " << result.code << ": "
                                       << result.errorText.toStdString();
}

} // namespace loftwing::test
