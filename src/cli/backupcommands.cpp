// The configuration backup and its restore without a window.

#include "cli/commandline.h"
#include "cli/context.h"
#include "cli/output.h"
#include "core/backup/configurationbackup.h"
#include "core/base/programfolders.h"
#include "platform/singleinstance.h"

#include <QFileInfo>

namespace loftwing::cli {

namespace {

int usage(const QString &text)
{
    err() << text << Qt::endl;
    return exitcode::Usage;
}

int backupCommand(Context &context, const QStringList &arguments)
{
    if (arguments.size() > 1)
        return usage(QStringLiteral("backup: höchstens ein Dateiname erwartet"));
    const QString target = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).absoluteFilePath();
    const configurationbackup::Outcome outcome = configurationbackup::backUp(context.settings(), target);
    if (!outcome.ok) {
        err() << outcome.error << Qt::endl;
        return exitcode::Failed;
    }
    out() << "Sicherung geschrieben: " << outcome.archivePath << " (" << outcome.projectFiles
          << " Projektdateien und die Einstellungen)\n";
    return exitcode::Success;
}

int restoreCommand(Context &context, const QStringList &arguments)
{
    QStringList files = arguments;
    const bool confirmed = files.removeAll(QStringLiteral("--yes")) > 0;
    if (files.size() != 1)
        return usage(QStringLiteral("restore: genau eine Sicherungsdatei erwartet"));
    if (!confirmed)
        return usage(QStringLiteral("restore überschreibt alle Einstellungen und Projekte; mit --yes bestätigen"));
    // The window program would write its state in memory over the restored data when it closes.
    if (SingleInstance::isRunning(windowProgramInstance(ProgramFolders::programFolder()))) {
        err() << "Loftwing läuft gerade; bitte zuerst das Programm beenden." << Qt::endl;
        return exitcode::ProjectUnavailable;
    }
    const QString archive = QFileInfo(files.first()).absoluteFilePath();
    if (!QFileInfo(archive).isFile()) {
        err() << "Die Sicherungsdatei " << archive << " fehlt." << Qt::endl;
        return exitcode::Failed;
    }
    const configurationbackup::Outcome outcome = configurationbackup::restore(context.settings(), archive);
    if (!outcome.ok) {
        err() << outcome.error << Qt::endl;
        return exitcode::Failed;
    }
    out() << "Wiederhergestellt: " << outcome.projectFiles << " Projektdateien und die Einstellungen.\n";
    return exitcode::Success;
}

} // namespace

QList<Command> backupCommands()
{
    return {
        {"backup", "backup [DATEI]",
         "sichert alle Projekte und die Einstellungen (ohne DATEI als Restore.zip im Datenordner)", backupCommand},
        {"restore", "restore DATEI --yes",
         "ersetzt alle Einstellungen und Projekte durch die Sicherung DATEI (nicht während Loftwing läuft)",
         restoreCommand},
    };
}

} // namespace loftwing::cli
