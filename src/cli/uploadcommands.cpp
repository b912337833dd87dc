// The automatic upload: upload NAME and run.
#include "cli/clitextprompt.h"
#include "cli/commandline.h"
#include "cli/context.h"
#include "cli/output.h"
#include "cli/uploadprogress.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectstore.h"
#include "core/scheduler/schedulersettings.h"
#include "core/transfer/serversession.h"
#include "core/transfer/sessiondisplay.h"
#include "core/workspace/automaticrun.h"
#include "core/workspace/sessionassembly.h"

#include <algorithm>

namespace loftwing::cli {

namespace {

const QString kAllowMassDeletion = QStringLiteral("--allow-mass-delete");

// The exit code of one project's run.
int exitCodeOf(const AutorunResult &result)
{
    if (result.locked || !result.projectAvailable)
        return exitcode::ProjectUnavailable;
    if (result.hadWork && result.report.connectionTried && !result.report.loggedIn && !result.stopped)
        return exitcode::NoConnection;
    return result.allWentThrough() ? exitcode::Success : exitcode::Failed;
}

// One line about the run of a project, on standard error.
void report(const QString &name, const AutorunResult &result)
{
    if (result.locked) {
        err() << result.lockMessage << Qt::endl;
        return;
    }
    if (!result.projectAvailable)
        return;
    if (!result.hadWork) {
        err() << name << ": nichts zu senden oder zu löschen" << Qt::endl;
        return;
    }
    const UploadReport &counts = result.report;
    err() << name << ": " << counts.sent << " gesendet, " << counts.failed << " fehlgeschlagen, " << counts.deleted
          << " gelöscht, " << counts.deleteFailed << " nicht gelöscht";
    if (counts.notTried > 0)
        err() << ", " << counts.notTried << " nicht versucht";
    if (counts.deletionsHeldBack > 0)
        err() << ", Löschen von " << counts.deletionsHeldBack << " Dateien abgebrochen (" << kAllowMassDeletion
              << " löscht trotzdem)";
    if (result.stopped)
        err() << " (abgebrochen)";
    if (!result.listSaved)
        err() << ", Dateiliste NICHT gespeichert";
    err() << Qt::endl;
}

int runProject(Context &context, const QString &name, bool alwaysSearch, bool allowMassDeletion,
               int parallelTransfers = 0)
{
    AutorunOptions options;
    options.alwaysSearch = alwaysSearch;
    options.allowMassDeletion = allowMassDeletion;
    options.parallelTransfers = parallelTransfers;
    options.windowCaption = QStringLiteral("loftwing-cli");
    options.stopRequested = [&context] { return context.interrupted(); };
    // The run's connection is put together here rather than by runProjectAutomatically, so that
    // the progress line can follow its upload; it is set up the same way.
    AutorunResult result;
    {
        // Only the passphrase of an SFTP key file is answered, from standard input when asked to.
        CliTextPrompt prompt(true);
        SessionAssembly assembly(context.workspace(), context.messages(), prompt);
        assembly.display().setWindowCaption(options.windowCaption);
        assembly.session().setTransferMode(options.transferMode);
        const UploadProgress progress(context.workspace(), assembly);
        context.showProgress([&progress] { return progress.state(); });
        result = AutomaticRun(context.workspace(), context.messages(), assembly.runner()).run(name, options);
        assembly.dropConnection();
        context.endProgress();
    }
    report(name, result);
    return exitCodeOf(result);
}

// Takes --allow-mass-delete out of the arguments; true when it was there.
bool takeAllowMassDeletion(QStringList &arguments)
{
    return arguments.removeAll(kAllowMassDeletion) > 0;
}

// Takes --verbose out of the arguments: with it the whole session log is printed, without it
// (for cron and timers) only the error lines and the line about each project.
Context::LogEcho takeLogEcho(QStringList &arguments)
{
    return arguments.removeAll(QStringLiteral("--verbose")) > 0 ? Context::LogEcho::Everything
                                                                 : Context::LogEcho::ErrorsOnly;
}

int uploadCommand(Context &context, QStringList arguments)
{
    const bool allowMassDeletion = takeAllowMassDeletion(arguments);
    const Context::LogEcho echo = takeLogEcho(arguments);
    const int parallelTransfers = takeParallelTransfers(arguments);
    if (parallelTransfers < 0) {
        err() << "upload: --parallel erwartet eine Zahl von " << projectfields::kMinimumParallelTransfers << " bis "
              << projectfields::kMaximumParallelTransfers << Qt::endl;
        return exitcode::Usage;
    }
    if (arguments.size() != 1) {
        err() << "upload: genau ein Projektname erwartet" << Qt::endl;
        return exitcode::Usage;
    }
    const QString name = context.existingProject(arguments.first());
    if (name.isEmpty())
        return exitcode::ProjectUnavailable;
    context.echoLog(echo);
    return runProject(context, name, false, allowMassDeletion, parallelTransfers);
}

int runCommand(Context &context, QStringList arguments)
{
    const bool allowMassDeletion = takeAllowMassDeletion(arguments);
    const Context::LogEcho echo = takeLogEcho(arguments);
    if (!arguments.isEmpty()) {
        err() << "run: keine Angaben erwartet" << Qt::endl;
        return exitcode::Usage;
    }
    const QStringList projects = ProjectStore(context.settings()).autorunNames();
    if (projects.isEmpty()) {
        err() << "Kein Projekt ist für die automatische Ausführung markiert." << Qt::endl;
        return exitcode::Success;
    }
    const bool alwaysSearch = SchedulerSettings::read(context.settings()).alwaysSearch;
    context.echoLog(echo);
    int worst = exitcode::Success;
    for (const QString &name : projects) {
        if (context.interrupted())
            break;
        worst = std::max(worst, runProject(context, name, alwaysSearch, allowMassDeletion));
    }
    if (context.interrupted())
        worst = std::max(worst, int(exitcode::Failed));
    return worst;
}

} // namespace

QList<Command> uploadCommands()
{
    return {
        {"upload", "upload NAME [--parallel N] [--allow-mass-delete] [--verbose]",
         "automatischer Lauf eines Projekts: suchen und prüfen wie eingestellt, senden, löschen, Liste und "
         "Protokolle speichern. Sollen alle Dateien der Liste oder mehr als die Hälfte (mindestens 10) auf dem "
         "Server gelöscht werden, löscht der Lauf nichts und endet mit 1; --allow-mass-delete löscht trotzdem. "
         "--parallel N sendet diesmal über N Verbindungen (1 bis 8) statt der Einstellung des Projekts. "
         "Ausgabe: eine Zeile je Projekt und die Fehlerzeilen des Protokolls; --verbose zeigt das ganze Protokoll",
         uploadCommand},
        {"run", "run [--allow-mass-delete] [--verbose]",
         "der automatische Lauf für jedes zur automatischen Ausführung markierte Projekt", runCommand},
    };
}

} // namespace loftwing::cli
