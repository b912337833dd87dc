#pragma once

#include "core/base/messages.h"
#include "core/projects/projectcheck.h"
#include "core/projects/projectoperations.h"
#include "core/projects/projectsettings.h"
#include "gui/projects/homepagefolderbrowser.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QAction;
class QListWidget;
class QToolBar;
class QListWidgetItem;
class QStackedWidget;
class QTabWidget;
class QTimer;

namespace loftwing {

class ConnectionTestPanel;
class DialUpSession;
class ProjectDialUpPage;
class ProjectExpertPage;
class ProjectGeneralPage;
class ProjectServerPage;
class TextPrompt;
class FirstProjectWizard;
class Workspace;
struct ProjectForm;

// The project manager: the list of projects on the left, the settings of the selected project
// on four pages on the right. Creates, copies, renames and deletes projects, and saves the
// settings of a project after asking, when the user leaves it with changes.
//
// A change is found by comparing the settings as the fields write them with the settings as
// the fields wrote them right after loading or saving (not with the stored text), so loading a
// project and leaving it untouched never asks.
class ProjectManagerDialog : public QDialog
{
    Q_OBJECT
public:
    enum class WriteMode { RememberOnly, OfferToSave };

    // dialUp gives the dial-up profiles; without it the modem group stays disabled.
    ProjectManagerDialog(Workspace &workspace, MessagePresenter &presenter, TextPrompt &prompt, DialUpSession *dialUp,
                    QWidget *parent = nullptr);
    ~ProjectManagerDialog() override;

    // The folder browser of the root folder; replaced by tests.
    FolderChooser folderChooser;
    // Shows the wizard modally and gives its result; replaced by tests.
    std::function<int(FirstProjectWizard &)> wizardRunner;

    // Set when the main window's current project was renamed or deleted or lost its file list.
    bool currentProjectChanged() const { return m_currentProjectChanged; }
    QString editedProject() const { return m_editedProject; }

    QListWidget *projectListWidget() const { return m_projectListWidget; }
    QTabWidget *pageControl() const { return m_pages; }
    ProjectGeneralPage *generalPage() const { return m_general; }
    ProjectServerPage *serverPage() const { return m_server; }
    ProjectDialUpPage *dialUpPage() const { return m_dialUpPage; }
    ProjectExpertPage *expertPage() const { return m_expert; }
    ConnectionTestPanel *testPanel() const { return m_testPanel; }
    // The toolbar actions by name: newProject, copyProject, renameProject, deleteProject, checkProject, help, closeManager.
    QAction *action(const QString &name) const { return m_actions.value(name); }

    // Selects the project of that name (ignoring case), which loads it into the fields.
    void selectProject(const QString &name);

    void newProject();
    void copyProject();
    void renameProject();
    void deleteProject();
    void checkProject();
    // "Verbindungstest": connects with the entered data, the test panel covering the settings.
    void connectionTestClicked();
    // "Explorer ": the proxy host and port of the system's proxy setting.
    void takeSystemProxy();
    void closeManager();
    // Asks for a project name; empty when cancelled or refused (the refusal is shown).
    QString askNewName(const QString &initial, bool checkDuplicates);
    void loadProject(const QString &name);
    // Takes the name by value: it is often editedProject itself, which this empties.
    void saveProject(QString name, WriteMode mode);
    // Creates a new project through the wizard.
    void runFirstProjectWizard();
    // "ändern ..." beside the root folder.
    void changeRootFolder();
    // The fields as "Projekt prüfen" and the connection test look at them.
    ProjectCheckFields checkFields() const;
    // Brings the enabled state of the actions and the caption up to date (also run when idle).
    void updateActions();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildWindow();
    void fillProjectList();
    QStringList listedNames() const;
    QString selectedName() const;
    void projectSelected(QListWidgetItem *current);
    ProjectForm collectForm();
    void showForm(const ProjectForm &form);
    void applyConnectionType(int index);
    // After an operation that ended without switching projects, the fields still show the
    // selected project: its later changes are offered for saving again.
    void keepEditingSelected();
    // Tells why a copy or rename was refused and keeps the selected project in the fields.
    void reportRefusedOperation(ProjectOperations::Outcome outcome, const ProjectOperations &operations);
    void addAction(const char *name, const QString &caption, const QString &hint, void (ProjectManagerDialog::*slot)());

    Workspace &m_workspace;
    MessagePresenter &m_presenter;
    Messages m_messages;
    TextPrompt &m_prompt;
    DialUpSession *m_dialUp;
    QString m_editedProject;
    ProjectSettings m_editedSettings;
    ProjectSettings m_loadedSettings;
    // A password of the edited project the keyring could not give: its changes are not saved,
    // which would remove that password from the keyring.
    QString m_keyringProblem;
    bool m_currentProjectChanged = false;
    bool m_shownBefore = false;
    bool m_closing = false;
    QHash<QString, QAction *> m_actions;
    QListWidget *m_projectListWidget = nullptr;
    QToolBar *m_projectBar = nullptr;
    QStackedWidget *m_settingsOrTest = nullptr;
    QTabWidget *m_pages = nullptr;
    ConnectionTestPanel *m_testPanel = nullptr;
    ProjectGeneralPage *m_general = nullptr;
    ProjectServerPage *m_server = nullptr;
    ProjectDialUpPage *m_dialUpPage = nullptr;
    ProjectExpertPage *m_expert = nullptr;
    QTimer *m_idle = nullptr;
};

} // namespace loftwing
