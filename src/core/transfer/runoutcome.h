#pragma once

#include "core/transfer/uploadrunner.h"

#include <QString>

// What the window tells at the end of an upload run: whether it failed, what failed and why,
// how many files are left, and the short line of a run that went well.
namespace loftwing::runoutcome {

// Files or deletions that did not go through, files left untried, or a connection that was
// tried and never logged in. Deletions the mass-deletion rule held back are a decision, not a
// failure.
bool failed(const UploadReport &report);
// The files and deletions still to do after the run.
int filesLeft(const UploadReport &report);

// The reason from an error line of the session log ("! 530 Login incorrect.\r\nTip: ..."): the
// first line without its "!" mark; the tip that may follow is left out.
QString reasonOf(const QString &errorLine);

// The message of a failed run: what failed, "Grund: " + reason (when there is one; a login
// that failed without a reason gets a general one) and how many files are left, on three lines.
QString failureText(const UploadReport &report, const QString &reason);
// The header's caption after a failed run.
QString failureCaption(const UploadReport &report);
// The status line of a run that went well; empty when it did nothing.
QString successText(const UploadReport &report);

} // namespace loftwing::runoutcome
