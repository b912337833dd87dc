// loftwing: the desktop program.

#include "core/base/messages.h"
#include "core/base/programfolders.h"
#include "core/base/settingsmigration.h"
#include "core/base/settingsnotice.h"
#include "core/base/settingsstore.h"
#include "core/scheduler/scheduler.h"
#include "core/workspace/workspace.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/projects/projectmanagercontroller.h"
#include "gui/scheduler/schedulercontroller.h"
#include "gui/widgets/applicationicon.h"
#include "core/projects/projectpasswords.h"
#include "platform/crashreport.h"
#include "platform/desktopkeyring.h"
#include "platform/singleinstance.h"
#include "platform/suspendwatcher.h"
#include "platform/terminationwatcher.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QProcess>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>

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

    ProgramFolders::preparePrivateFolders();
    crashreport::install(ProgramFolders::programFolder(QStringLiteral("execute.txt")));

    SingleInstance instance{windowProgramInstance(ProgramFolders::programFolder())};
    if (!instance.claim())
        return 0;

    loadGermanTranslations(application);

    SettingsStore settings(ProgramFolders::settingsFile());
    migrateSystemSettings(settings, systemSettingsFile());
    // Two minutes: a locked keyring asks for its password, and a person needs time to type it.
    const std::unique_ptr<DesktopKeyring> keyring = DesktopKeyring::open(std::chrono::minutes(2));
    settings.attachKeyring(keyring.get());

    Workspace workspace(settings);
    workspace.setWaitHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    if (!keyring)
        workspace.writeToLog(ProjectPasswords::noKeyringNotice());

    MainWindow window(workspace);
    QObject::connect(&instance, &SingleInstance::restoreRequested, &window, &MainWindow::restoreFromBackground);
    // After a restore the program starts again at once; this one ends without its closing steps,
    // which would write the state in memory over the restored data.
    QObject::connect(&window, &MainWindow::restartRequested, &window, [&instance] {
        instance.release();
        QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
        std::_Exit(0);
    });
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
        window.startUp();
        const QString notice = brokenSettingsNotice(settings);
        if (!notice.isEmpty())
            window.messages().showWarning(notice);
        // With no project at all, the project manager opens with its wizard.
        window.projectManager().openIfNoProject();
    });
    return application.exec();
}
