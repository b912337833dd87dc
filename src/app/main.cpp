// loftwing: the desktop program.

#include "core/shell/fileops.h"
#include "core/shell/messages.h"
#include "core/shell/programfolders.h"
#include "core/shell/settingsmigration.h"
#include "core/shell/settingsnotice.h"
#include "core/shell/settingsstore.h"
#include "core/scheduler/scheduler.h"
#include "core/shell/workspace.h"
#include "gui/projects/projectmanagercontroller.h"
#include "gui/scheduler/schedulercontroller.h"
#include "gui/shell/applicationicon.h"
#include "gui/shell/tform1.h"
#include "platform/crashreport.h"
#include "platform/singleinstance.h"
#include "platform/suspendwatcher.h"
#include "platform/terminationwatcher.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

using namespace loftwing;

namespace {

// Standard dialogs and buttons of Qt speak German.
void loadGermanTranslations(QApplication &application)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase_de", "qscintilla_de"}) {
        auto *translator = new QTranslator(&application);
        if (translator->load(QLatin1String(catalogue), folder))
            QApplication::installTranslator(translator);
        else
            delete translator;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Loftwing"));
    QApplication::setOrganizationName(QStringLiteral("Orvanta"));
    QApplication::setWindowIcon(applicationIcon());
    QApplication::setDesktopFileName(QStringLiteral("Loftwing"));

    fileops::ensureFolder(ProgramFolders::ProgramFolder());
    crashreport::install(ProgramFolders::ProgramFolder(QStringLiteral("execute.txt")));

    SingleInstance instance(QStringLiteral("Loftwing 2.0"));
    if (!instance.claim())
        return 0;

    loadGermanTranslations(application);

    SettingsStore settings(ProgramFolders::settingsFile());
    migrateSystemSettings(settings, systemSettingsFile());

    Workspace workspace(settings);
    workspace.setWaitHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });

    TForm1 window(workspace);
    QObject::connect(&instance, &SingleInstance::restoreRequested, &window, &TForm1::restoreFromBackground);
    SuspendWatcher suspendWatcher;
    QObject::connect(&suspendWatcher, &SuspendWatcher::suspendRequested, &window, [&] {
        window.onSuspendRequested();
        suspendWatcher.releaseDelayLock();
    });

    // Logging out or "kill" ends the running work and closes the window as the user would, so
    // the file list and the logs are saved.
    TerminationWatcher terminationWatcher;
    QObject::connect(&terminationWatcher, &TerminationWatcher::terminationRequested, &window, [&] {
        workspace.abortFlag().set();
        window.close();
    });

    window.scheduler().setCommandLineProject(Scheduler::commandLineProject(QCoreApplication::arguments()));
    QTimer::singleShot(0, &window, [&] {
        window.InitIdle();
        const QString notice = brokenSettingsNotice(settings);
        if (!notice.isEmpty())
            window.messages().MsgError(notice);
        // With no project at all, the project manager opens with its wizard.
        window.projectManager().openIfNoProject();
    });
    return application.exec();
}
