/*
 * Binds the backup menu's three actions to a configuration backup, its restore, and a zip of the
 * site's files. Backup and restore hand the workspace's settings to configurationbackup and show
 * its Outcome, either as a warning or as information. The site zip opens a modal
 * HomepageBackupDialog over the file list's files. A successful restore marks the file list in
 * memory as saved and emits restartRequested instead of carrying on.
 */
#include "gui/backup/backupcontroller.h"

#include "core/backup/configurationbackup.h"
#include "core/backup/homepagebackup.h"
#include "core/base/messages.h"
#include "core/base/privatefiles.h"
#include "core/base/programfolders.h"
#include "core/workspace/workspace.h"
#include "gui/backup/homepagebackupdialog.h"
#include "gui/mainwindow/mainactions.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

namespace loftwing {

// The window is the QObject parent, so the controller is deleted with the window. Each handler
// captures this and calls one method of this class.
BackupController::BackupController(Workspace &workspace, Messages &messages, MainActions &actions, QWidget &window)
    : QObject(&window), m_workspace(workspace), m_messages(messages), m_window(window)
{
    actions.setHandler(QStringLiteral("backupConfiguration"), [this] { backUpConfiguration(); });
    actions.setHandler(QStringLiteral("restoreConfiguration"), [this] { restoreConfiguration(); });
    actions.setHandler(QStringLiteral("zipSiteFiles"), [this] { backUpSiteFiles(); });
}

// With interactive false the backup still runs, but neither a failure nor the success message is
// shown, so the caller learns nothing of the outcome.
void BackupController::backUpConfiguration(bool interactive)
{
    const configurationbackup::Outcome outcome = configurationbackup::backUp(m_workspace.settings());
    if (!interactive)
        return;
    if (!outcome.ok) {
        m_messages.showWarning(outcome.error);
        return;
    }
    QApplication::beep();
    m_messages.showInformation(configurationbackup::doneMessage(ProgramFolders::programFolder()));
}

void BackupController::restoreConfiguration()
{
    // The archive is looked for only in the program folder, under
    // configurationbackup::kArchiveName. No file dialog is offered.
    const QString archive = ProgramFolders::programFolder(QLatin1String(configurationbackup::kArchiveName));
    if (!QFileInfo::exists(archive)) {
        m_messages.showInformation(QStringLiteral("Im Ordner der Loftwing\r\rfehlt die Sicherungsdatei Restore.zip\r\r"
                                                  "kopieren Sie die Datei in den Programmodner des Loftwing\r\r"
                                                  "und rufen diese Funktion erneut auf"));
        return;
    }
    const int answer = m_messages.showBox(
        QStringLiteral("Achtung alle aktuellen Einstellungen und alle Projekte werden überschrieben\r\r"
                       "und können nicht wieder hergestellt werden.\r\rSoll die Wiederherstellung ausgeführt werden?"),
        MessageKind::Warning, MessageButton::Yes | MessageButton::Cancel);
    // Any answer but Yes leaves the settings and the file list untouched, including a closed box.
    if (answer != MessageResult::Yes)
        return;
    const configurationbackup::Outcome outcome = configurationbackup::restore(m_workspace.settings(), archive);
    if (!outcome.ok) {
        m_messages.showWarning(outcome.error);
        return;
    }
    // The list in memory belongs to the state before: it must not be saved over the restored one.
    m_workspace.fileList().markSaved();
    // Emitted only after a successful restore. The restart itself is left to whoever handles the
    // signal.
    emit restartRequested();
}

void BackupController::backUpSiteFiles()
{
    const QString backupFolder = ProgramFolders::programFolder(QStringLiteral("Sicherung/"));
    // The folder is made before the dialog opens, so the proposed archive path points into a
    // folder that exists.
    privatefiles::ensureFolder(backupFolder);
    HomepageBackupDialog dialog(m_messages, m_workspace.currentProject(), m_workspace.project().rootFolder,
                                homepagebackup::filesOf(m_workspace.fileList()), backupFolder, &m_window);
    // The dialog is modal and lives on the stack. Everything it needs was copied in at
    // construction, so nothing here outlives the call.
    dialog.exec();
}

} // namespace loftwing
