/*
 * Runs one project's upload with nobody at the window. When another project is loaded, its unsaved
 * list and its logs are saved first. The run then takes the project's lock, loads the list, brings
 * it up to date, and starts an upload that refuses mass deletions unless the options allow them.
 * The list is saved under the same lock afterwards. runProjectAutomatically builds the session the
 * run uses and drops its connection at the end, and allWentThrough judges the result.
 */
#include "core/workspace/automaticrun.h"

#include "core/base/textprompt.h"
#include "core/filelist/changecheck.h"
#include "core/filelist/newfilesearch.h"
#include "core/projects/projectlock.h"
#include "core/transfer/sessiondisplay.h"
#include "core/workspace/projectloader.h"
#include "core/workspace/sessionassembly.h"
#include "core/workspace/workspace.h"

namespace loftwing {

// A locked, unloadable or stopped run never counts as gone through. A run with nothing to do
// always does. Otherwise every failure, untried job and held-back deletion counts: one deletion
// held back by the mass-deletion rule makes this false even though nothing failed.
bool AutorunResult::allWentThrough() const
{
    if (!projectAvailable || locked || stopped)
        return false;
    if (!hadWork)
        return true;
    return report.loggedIn && listSaved && report.failed == 0 && report.deleteFailed == 0 && report.notTried == 0
        && report.deletionsHeldBack == 0;
}

AutomaticRun::AutomaticRun(Workspace &workspace, Messages &messages, UploadRunner &runner)
    : m_workspace(workspace), m_messages(messages), m_runner(runner)
{
}

AutorunResult AutomaticRun::run(const QString &projectName, const AutorunOptions &options)
{
    AutorunResult result;
    // An empty stopRequested function counts as never stopped.
    const auto stopRequested = [&options] { return options.stopRequested && options.stopRequested(); };
    ProjectLoader loader(m_workspace, m_messages);

    // The project loaded before is left as a project change leaves it.
    if (!m_workspace.currentProject().isEmpty()
        && m_workspace.currentProject().compare(projectName, Qt::CaseInsensitive) != 0) {
        if (m_workspace.fileList().hasUnsavedChanges())
            loader.saveFileList();
        m_workspace.saveLogFiles(m_messages);
    }

    // The lock is held until run returns, and every save below passes it.
    const ProjectLock lock(projectName);
    if (!lock.isLocked()) {
        result.locked = true;
        result.lockMessage = lock.busyMessage();
        return result;
    }
    loader.loadFileList(projectName, false);
    // Loading failed: the result goes back with projectAvailable still false.
    if (m_workspace.currentProject().isEmpty())
        return result;
    result.projectAvailable = true;

    const bool listChanged = updateListBeforeRun(m_workspace, m_messages, options.alwaysSearch);

    const FileList &list = m_workspace.fileList();
    const ListTotals &totals = list.totals;
    result.hadWork = totals.filesToSend > 0 || totals.filesToDelete > 0;
    if (stopRequested()) {
        // Stopped before the upload: what the check found is kept.
        result.stopped = true;
        if (list.hasUnsavedChanges())
            result.listSaved = loader.saveFileList(lock);
        return result;
    }
    if (!result.hadWork) {
        // Nothing to send or delete, but the check may have changed entries (a file that came
        // back is no longer marked for deletion, a touched file took its new time): they are kept.
        if (listChanged)
            result.listSaved = loader.saveFileList(lock);
        return result;
    }

    UploadRequest request;
    // Nobody is there to answer a question about a mass deletion.
    request.massDeletion = options.allowMassDeletion ? MassDeletion::Allow : MassDeletion::Refuse;
    request.connections = options.parallelTransfers;
    result.report = m_runner.run(request);
    // Stopped is read again after the upload. The list is saved either way, so the entry states
    // the partial run set are kept.
    result.stopped = stopRequested();
    result.listSaved = loader.saveFileList(lock);
    m_workspace.saveLogFiles(m_messages);
    return result;
}

bool updateListBeforeRun(Workspace &workspace, Messages &messages, bool alwaysSearch)
{
    ChangeCheck check(workspace.listUpdateContext(), messages);
    // A full search runs when the caller or the project's checkAfterLoading asks for it. Otherwise
    // only the existing entries' states are refreshed.
    if (alwaysSearch || workspace.project().config.checkAfterLoading) {
        NewFileSearch search(workspace.listUpdateContext(), workspace, messages, check);
        check.updateFileList(search, false);
    } else {
        check.refreshStates();
    }
    return check.needsSaving();
}

AutorunResult runProjectAutomatically(Workspace &workspace, Messages &messages, const QString &projectName,
                                      const AutorunOptions &options)
{
    NoTextPrompt noPrompt;
    // noPrompt is used when options.prompt is null; it is declared before the assembly, so it
    // outlives it.
    SessionAssembly assembly(workspace, messages, options.prompt ? *options.prompt : noPrompt);
    assembly.display().setWindowCaption(options.windowCaption);
    assembly.session().setTransferMode(options.transferMode);
    const AutorunResult result = AutomaticRun(workspace, messages, assembly.runner()).run(projectName, options);
    // The connection is dropped after the run, whatever its result.
    assembly.dropConnection();
    return result;
}

} // namespace loftwing
