/*
 * Reports the end of each upload run. The session log's first error is forgotten when a run
 * starts. A successful run may put a status text in the window; a failed run shows an error bar
 * and a list caption, plays the error sound, and may send a notification.
 */
#include "gui/transfer/runoutcomecontroller.h"

#include "core/filelist/listpresentation.h"
#include "core/transfer/runoutcome.h"
#include "core/transfer/uploadrunner.h"
#include "core/workspace/workspace.h"
#include "gui/mainwindow/runmessagebar.h"

#include <utility>

namespace loftwing {

RunOutcomeController::RunOutcomeController(Workspace &workspace, UploadRunner &runner, RunMessageBar &bar,
                                           std::function<bool()> scheduledRun, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_bar(bar), m_scheduledRun(std::move(scheduledRun))
{
    // Forgetting at the start ensures that the first error read at the end belongs to this run.
    connect(&runner, &UploadRunner::runStarted, this, [this] { m_workspace.sessionLog().forgetFirstError(); });
    connect(&runner, &UploadRunner::runEnded, this, &RunOutcomeController::onRunEnded);
}

void RunOutcomeController::onRunEnded(const UploadReport &report)
{
    if (!runoutcome::failed(report)) {
        const QString done = runoutcome::successText(report);
        // A success with an empty text shows nothing at all.
        if (!done.isEmpty())
            m_workspace.showStatus(done);
        return;
    }
    const QString reason = runoutcome::reasonOf(m_workspace.sessionLog().firstError());
    const QString text = runoutcome::failureText(report, reason);
    m_bar.showError(text);
    m_workspace.listPresentation().setCaption(runoutcome::failureCaption(report), true);
    // Silent after "Stop" (the abort flag is still set then): the user knows why.
    m_workspace.sounds().playErrorSound();
    // A notification goes out only when a scheduled-run check was given and answers true, and a
    // notify function is set.
    if (m_scheduledRun && m_scheduledRun() && m_notify)
        m_notify(QStringLiteral("Loftwing: Upload fehlgeschlagen"), text);
}

} // namespace loftwing
