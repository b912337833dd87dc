// The commands that bring a project's file list up to date and show what an upload would do.

#include "cli/commandline.h"
#include "cli/context.h"
#include "cli/output.h"
#include "core/base/textforms.h"
#include "core/filelist/changecheck.h"
#include "core/filelist/newfilesearch.h"
#include "core/projects/projectlock.h"
#include "core/transfer/uploadrules.h"
#include "core/workspace/automaticrun.h"
#include "core/workspace/projectloader.h"
#include "core/workspace/workspace.h"

namespace loftwing::cli {

namespace {

int usage(const QString &text)
{
    err() << text << Qt::endl;
    return exitcode::Usage;
}

// Loads the project with its list, holding its lock; reports and gives a non-zero code when
// that is not possible.
int loadProject(Context &context, const QStringList &arguments, const char *command, ProjectLoader &loader)
{
    if (arguments.size() != 1)
        return usage(QStringLiteral("%1: genau ein Projektname erwartet").arg(QLatin1String(command)));
    const QString name = context.existingProject(arguments.first());
    if (name.isEmpty())
        return exitcode::ProjectUnavailable;
    loader.loadFileList(name, false);
    if (context.workspace().currentProject().isEmpty())
        return exitcode::Failed;
    if (!context.workspace().project().rootFolderExists)
        return exitcode::Failed;
    return exitcode::Success;
}

// Search alone, or search and check; saves the list when it changed.
int updateList(Context &context, const QStringList &arguments, const char *command, bool check)
{
    ProjectLoader loader(context.workspace(), context.messages());
    if (arguments.size() == 1) {
        const ProjectLock lock(arguments.first());
        if (!lock.isLocked()) {
            err() << lock.busyMessage() << Qt::endl;
            return exitcode::ProjectUnavailable;
        }
    }
    context.echoLog();
    const int loaded = loadProject(context, arguments, command, loader);
    if (loaded != exitcode::Success)
        return loaded;
    Workspace &workspace = context.workspace();
    ChangeCheck changeCheck(workspace.listUpdateContext(), context.messages());
    NewFileSearch search(workspace.listUpdateContext(), workspace, context.messages(), changeCheck);
    if (check)
        changeCheck.updateFileList(search, false);
    else
        search.searchNewFiles(true);
    const bool stopped = context.workspace().abortFlag().isSet() || context.interrupted();
    if (context.workspace().fileList().hasUnsavedChanges() && !loader.saveFileList())
        return exitcode::Failed;
    return stopped ? exitcode::Failed : exitcode::Success;
}

int searchCommand(Context &context, const QStringList &arguments)
{
    return updateList(context, arguments, "search", false);
}

int checkCommand(Context &context, const QStringList &arguments)
{
    return updateList(context, arguments, "check", true);
}

int statusCommand(Context &context, const QStringList &arguments)
{
    // A look only: neither the settings nor the list nor the log files are written.
    ProjectLoader loader(context.workspace(), context.messages());
    loader.setRemembersLastProject(false);
    // What the search passes over (names the list cannot hold) is told as in the upload.
    context.echoLog(Context::LogEcho::ErrorsOnly);
    const int loaded = loadProject(context, arguments, "status", loader);
    if (loaded != exitcode::Success && loaded != exitcode::Failed)
        return loaded;
    if (context.workspace().currentProject().isEmpty())
        return exitcode::Failed;
    // The search and check the next "upload" makes first, so that the figures are its own.
    updateListBeforeRun(context.workspace(), context.messages(), false);
    const FileList &list = context.workspace().fileList();
    for (const FileEntry &entry : list.entries()) {
        if (isToSend(entry.state))
            out() << "senden\t" << entry.entryName << '\t' << entry.sizeText << '\n';
    }
    qsizetype toDelete = 0;
    for (auto entry = list.entries().crbegin(); entry != list.entries().crend(); ++entry) {
        if (entry->state == EntryState::DeleteOnServer) {
            out() << "löschen\t" << entry->entryName << '\n';
            ++toDelete;
        }
    }
    const ListTotals &totals = list.totals;
    out() << totals.filesToSend << " Dateien senden (" << textforms::sizeWithUnit(totals.bytesToSend) << "), "
          << toDelete << " Dateien löschen, " << list.size() << " Dateien in der Liste\n";
    if (!uploadrules::isMassDeletion(toDelete, list.size()))
        return exitcode::Success;
    out() << "Löschschutz: upload würde nichts löschen (" << toDelete << " von " << list.size()
          << " Dateien) und mit 1 enden; upload --allow-mass-delete löscht sie\n";
    return exitcode::Failed;
}

} // namespace

QList<Command> listCommands()
{
    return {
        {"search", "search NAME", "sucht neue Dateien im Stammordner und speichert die Dateiliste", searchCommand},
        {"check", "check NAME",
         "sucht neue Dateien, prüft die Dateiliste auf Änderungen und speichert sie", checkCommand},
        {"status", "status NAME",
         "sucht und prüft wie upload, ohne etwas zu speichern, und zeigt, was der nächste Upload senden und "
         "löschen würde und ob der Löschschutz ihn anhielte (dann Rückgabewert 1)",
         statusCommand},
    };
}

} // namespace loftwing::cli
