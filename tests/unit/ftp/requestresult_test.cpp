// Which failures are worth another attempt.
#include "core/ftp/requestresult.h"

#include <gtest/gtest.h>

using namespace loftwing::ftp;

namespace {

struct CategoryCase
{
    const char *what;
    FtpResult outcome;
    ErrorCategory expected;
};

TEST(RequestResultTest, ErrorCategoryFollowsTheCodeAndTheLocalMark)
{
    const CategoryCase cases[] = {
        {"success", FtpResult::success(), ErrorCategory::None},
        {"server closing", {421, QStringLiteral("421 Verbindung vom Server beendet")}, ErrorCategory::Retryable},
        {"busy file", {450, QStringLiteral("450 Gesperrt")}, ErrorCategory::Retryable},
        {"broken data stream", {kCodeFailure, QStringLiteral("426 Datenverbindung vorzeitig geschlossen")},
         ErrorCategory::Retryable},
        {"time-out", {kCodeTimedOut, QStringLiteral("426 Zeitüberschreitung")}, ErrorCategory::Retryable},
        {"not connected", {600, QStringLiteral("600 Keine Verbindung zum Server")}, ErrorCategory::Retryable},
        {"connection refused", {10061, QStringLiteral("Verbindung abgelehnt")}, ErrorCategory::Retryable},
        {"host not found", {11001, QStringLiteral("Server nicht gefunden")}, ErrorCategory::Retryable},
        {"user abort", {kCodeAborted, QStringLiteral("426 Abbruch durch Anwender")}, ErrorCategory::Aborted},
        {"bad argument", {kCodeBadArgument, QStringLiteral("501 Zeilenumbruch")}, ErrorCategory::Permanent},
        {"refused", {550, QStringLiteral("550 Gibt es nicht")}, ErrorCategory::Permanent},
        {"no 350 before RNTO", {200, QStringLiteral("200 Ok")}, ErrorCategory::Permanent},
        {"invalid port setting", {10043, QStringLiteral("Ungültiger Port")}, ErrorCategory::Permanent},
        {"SOCKS login refused", {20015, QStringLiteral("SOCKS-5-Server weist ab")}, ErrorCategory::Permanent},
        {"local file", FtpResult::permanentFailure(kCodeFailure, QStringLiteral("426 Lokale Datei nicht lesbar")),
         ErrorCategory::Permanent},
    };
    for (const CategoryCase &c : cases)
        EXPECT_EQ(errorCategoryOf(c.outcome), c.expected) << c.what;
}

} // namespace
