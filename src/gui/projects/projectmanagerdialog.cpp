#include "gui/projects/projectmanagerdialog.h"

#include "core/base/privatefiles.h"
#include "core/base/programfolders.h"
#include "core/base/textprompt.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectfieldcorrections.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectform.h"
#include "core/projects/projectnames.h"
#include "core/projects/projectoperations.h"
#include "core/projects/projectstore.h"
#include "core/projects/trustedcertificates.h"
#include "core/transfer/dialupsession.h"
#include "core/workspace/workspace.h"
#include "gui/projects/connectiontestpanel.h"
#include "gui/projects/firstprojectwizard.h"
#include "gui/projects/projectdialuppage.h"
#include "gui/projects/projectexpertpage.h"
#include "gui/projects/projectgeneralpage.h"
#include "gui/projects/projectserverpage.h"
#include "gui/widgets/disabledgroup.h"
#include "gui/widgets/helpfile.h"
#include "platform/systemproxy.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace loftwing {

namespace {

enum Page { GeneralPage = 0, ServerPage = 1, DialUpPage = 2, ExpertPage = 3 };

constexpr int kIdleIntervalMs = 200;

const QString kDuplicateName = QStringLiteral("Ein Projekt unter diesem Namen existiert bereits!");

bool sameName(const QString &left, const QString &right)
{
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

} // namespace

ProjectManagerDialog::ProjectManagerDialog(Workspace &workspace, MessagePresenter &presenter, TextPrompt &prompt,
                                 DialUpSession *dialUp, QWidget *parent)
    : QDialog(parent), m_workspace(workspace), m_presenter(presenter), m_messages(presenter), m_prompt(prompt),
      m_dialUp(dialUp)
{
    folderChooser = [this](const QString &start) { return chooseHomepageFolder(this, start); };
    wizardRunner = [](FirstProjectWizard &wizard) { return wizard.exec(); };
    buildWindow();
    fillProjectList();
    selectProject(m_workspace.currentProject());
    m_idle = new QTimer(this);
    m_idle->setInterval(kIdleIntervalMs);
    connect(m_idle, &QTimer::timeout, this, &ProjectManagerDialog::updateActions);
    m_idle->start();
    updateActions();
}

ProjectManagerDialog::~ProjectManagerDialog() = default;

void ProjectManagerDialog::addAction(const char *name, const QString &caption, const QString &hint,
                                void (ProjectManagerDialog::*slot)())
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint);
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    m_actions.insert(QLatin1String(name), action);
}

void ProjectManagerDialog::buildWindow()
{
    setObjectName(QStringLiteral("Accountmanager"));
    setWindowTitle(QStringLiteral("Projekt Verwaltung"));
    addAction("newProject", QStringLiteral("Neues Projekt"), QStringLiteral("Ein neues Projekt einrichten"),
              &ProjectManagerDialog::newProject);
    addAction("copyProject", QStringLiteral("Projekt kopieren"), QStringLiteral("Kopie eines Projekts erstellen."),
              &ProjectManagerDialog::copyProject);
    addAction("renameProject", QStringLiteral("Projekt umbenennen"), {}, &ProjectManagerDialog::renameProject);
    addAction("deleteProject", QStringLiteral("Projekt löschen"), {}, &ProjectManagerDialog::deleteProject);
    addAction("checkProject", QStringLiteral("Projekt prüfen"), QStringLiteral("Die Angaben zu diesem Projekt überprüfen"),
              &ProjectManagerDialog::checkProject);
    addAction("help", QStringLiteral("Hilfe"), {}, nullptr);
    connect(m_actions.value(QStringLiteral("help")), &QAction::triggered, this,
            [this] { openHelpTopic(m_messages, QString::fromLatin1(helptopic::kProjectSettings)); });
    addAction("closeManager", QStringLiteral("Beenden"), QStringLiteral("Projekt Verwaltung beenden"),
              &ProjectManagerDialog::closeManager);

    auto *layout = new QVBoxLayout(this);
    m_projectBar = new QToolBar(this);
    for (const char *name : {"newProject", "copyProject", "renameProject", "deleteProject"})
        m_projectBar->addAction(action(QLatin1String(name)));
    auto *commandBar = new QToolBar(this);
    for (const char *name : {"checkProject", "help", "closeManager"})
        commandBar->addAction(action(QLatin1String(name)));
    layout->addWidget(m_projectBar);
    layout->addWidget(commandBar);

    auto *body = new QHBoxLayout;
    m_projectListWidget = new QListWidget(this);
    m_projectListWidget->setObjectName(QStringLiteral("tvAccounts"));
    m_projectListWidget->setMaximumWidth(220);
    body->addWidget(m_projectListWidget);

    const auto report = [this](const QString &problem) { m_messages.showInformation(problem, 5); };
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_general = new ProjectGeneralPage(m_messages, m_pages);
    m_server = new ProjectServerPage(report, m_pages);
    m_dialUpPage = new ProjectDialUpPage(m_messages, m_dialUp, m_pages);
    m_expert = new ProjectExpertPage(m_messages, m_presenter, m_pages);
    m_pages->addTab(m_general, QStringLiteral(" Loftwing "));
    m_pages->addTab(m_server, QStringLiteral("Server und ftp"));
    m_pages->addTab(m_dialUpPage, QStringLiteral("LAN und Modem"));
    m_pages->addTab(m_expert, QStringLiteral("Experten Einstellungen"));
    // The connection test's panel covers the settings while it is shown.
    m_testPanel = new ConnectionTestPanel(m_messages, [] { QApplication::processEvents(); }, this);
    m_settingsOrTest = new QStackedWidget(this);
    m_settingsOrTest->addWidget(m_pages);
    m_settingsOrTest->addWidget(m_testPanel);
    body->addWidget(m_settingsOrTest, 1);
    layout->addLayout(body, 1);

    connect(m_projectListWidget, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *current) { projectSelected(current); });
    connect(m_general, &ProjectGeneralPage::rootChangeRequested, this, &ProjectManagerDialog::changeRootFolder);
    connect(m_server, &ProjectServerPage::connectionTypeChanged, this, &ProjectManagerDialog::applyConnectionType);
    connect(m_server, &ProjectServerPage::protocolChanged, this,
            [this] { applyConnectionType(m_server->connectionTypeBox()->currentIndex()); });
    connect(m_server->connectionTestButton(), &QPushButton::clicked, this, &ProjectManagerDialog::connectionTestClicked);
    connect(m_testPanel, &ConnectionTestPanel::testStarted, this,
            [this] { m_settingsOrTest->setCurrentWidget(m_testPanel); });
    connect(m_testPanel, &ConnectionTestPanel::testClosed, this,
            [this] { m_settingsOrTest->setCurrentWidget(m_pages); });
    m_testPanel->test().dialUp = [this] {
        if (m_dialUp)
            m_dialUp->dialUpIfNeeded();
    };
    // A certificate the user trusted during the test stays with the project when it is saved.
    connect(&m_testPanel->test(), &ConnectionTest::certificateTrusted, this,
            [this](const QString &fingerprint) { trustedcertificates::add(m_editedSettings, fingerprint); });
    connect(m_server->explorerButton(), &QPushButton::clicked, this, &ProjectManagerDialog::takeSystemProxy);
    resize(860, 620);
}

void ProjectManagerDialog::fillProjectList()
{
    const QSignalBlocker blocker(m_projectListWidget);
    m_projectListWidget->clear();
    m_projectListWidget->addItems(ProjectStore(m_workspace.settings()).names());
}

QStringList ProjectManagerDialog::listedNames() const
{
    QStringList names;
    for (int row = 0; row < m_projectListWidget->count(); ++row)
        names.append(m_projectListWidget->item(row)->text());
    return names;
}

QString ProjectManagerDialog::selectedName() const
{
    const QListWidgetItem *item = m_projectListWidget->currentItem();
    return item ? item->text() : QString();
}

void ProjectManagerDialog::selectProject(const QString &name)
{
    for (int row = 0; row < m_projectListWidget->count(); ++row) {
        if (sameName(m_projectListWidget->item(row)->text(), name)) {
            m_projectListWidget->setCurrentRow(row);
            return;
        }
    }
}

void ProjectManagerDialog::projectSelected(QListWidgetItem *current)
{
    saveProject(m_editedProject, WriteMode::OfferToSave);
    if (current)
        loadProject(current->text());
}

ProjectForm ProjectManagerDialog::collectForm()
{
    ProjectForm form;
    m_general->collect(form);
    m_server->collect(form);
    m_dialUpPage->collect(form);
    m_expert->collect(form);
    return form;
}

void ProjectManagerDialog::showForm(const ProjectForm &form)
{
    m_general->showForm(form);
    m_server->showForm(form);
    m_dialUpPage->showForm(form);
    m_expert->showForm(form);
    applyConnectionType(form.connectionIndex);
}

void ProjectManagerDialog::applyConnectionType(int index)
{
    m_server->applyConnectionType(index);
    const bool sftp = m_server->protocol() == ServerProtocol::Sftp;
    m_expert->setPortRangeEnabled(index == 0 && !sftp);
    m_general->setAsciiListEnabled(!sftp);
}

void ProjectManagerDialog::loadProject(const QString &name)
{
    m_editedSettings = ProjectSettings();
    m_loadedSettings = ProjectSettings();
    ProjectStore::SettingsRead read = ProjectStore(m_workspace.settings()).readSettings(name);
    m_keyringProblem = read.keyringProblem;
    if (read.status == ProjectContainer::Status::Ok)
        m_editedSettings = std::move(read.settings);
    else if (read.status != ProjectContainer::Status::Missing)
        m_messages.showWarning(QStringLiteral("Die Projektdatei ") + name + QStringLiteral(" konnte nicht gelesen werden"));
    if (!m_keyringProblem.isEmpty())
        m_messages.showWarning(m_keyringProblem);
    showForm(ProjectForm::read(m_editedSettings, PasswordProtection::fromSettings(m_workspace.settings())));
    saveProject(name, WriteMode::RememberOnly);
    m_editedProject = name;
}

void ProjectManagerDialog::saveProject(QString name, WriteMode mode)
{
    if (name.isEmpty())
        return;
    collectForm().write(m_editedSettings, PasswordProtection::fromSettings(m_workspace.settings()));
    if (mode == WriteMode::RememberOnly) {
        m_loadedSettings = m_editedSettings;
        return;
    }
    m_editedProject.clear();
    if (m_editedSettings.toBytes() == m_loadedSettings.toBytes())
        return;
    const int answer = m_messages.showBox(QStringLiteral("Die Angaben zum Projekt ") + name
                                                + QStringLiteral(" wurden geändert\r\nSollen die Änderungen "
                                                                 "übernommen werden ?"),
                                            MessageKind::Confirmation, MessageButton::Yes | MessageButton::No,
                                            MessageButton::Yes);
    if (answer != MessageResult::Yes)
        return;
    if (!m_keyringProblem.isEmpty()) {
        m_messages.showWarning(m_keyringProblem + QStringLiteral("\nDie Änderungen am Projekt ") + name
                               + QStringLiteral(" wurden nicht gespeichert."));
        return;
    }
    QString error;
    QString keyringProblem;
    if (!ProjectStore(m_workspace.settings()).writeSettings(name, m_editedSettings, &error, &keyringProblem)) {
        m_messages.showWarning(QStringLiteral("Die Projektdatei ") + name
                            + QStringLiteral(" konnte nicht gespeichert werden: ") + error);
        return;
    }
    if (!keyringProblem.isEmpty())
        m_messages.showWarning(keyringProblem);
    m_loadedSettings = m_editedSettings;
}

void ProjectManagerDialog::keepEditingSelected()
{
    if (m_editedProject.isEmpty())
        m_editedProject = selectedName();
}

QString ProjectManagerDialog::askNewName(const QString &initial, bool checkDuplicates)
{
    QString name = initial;
    if (!m_prompt.askText(QStringLiteral("Name für das Projekt eingeben."),
                          QStringLiteral("Es gelten die Reglen für Windows Datei Namen"), false, name))
        return {};
    name = name.trimmed();
    if (name.isEmpty())
        return {};
    const QString problem = projectnames::problem(name, listedNames(), checkDuplicates);
    if (!problem.isEmpty()) {
        const bool duplicate = projectnames::problem(name, {}, false).isEmpty();
        m_messages.showInformation(problem, duplicate ? 5 : 10);
        return {};
    }
    return name;
}

void ProjectManagerDialog::newProject()
{
    saveProject(m_editedProject, WriteMode::OfferToSave);
    runFirstProjectWizard();
    keepEditingSelected();
}

void ProjectManagerDialog::runFirstProjectWizard()
{
    // The names of this list as well as the index: a project made earlier in this window counts.
    QStringList names = listedNames();
    for (const QString &indexed : ProjectStore(m_workspace.settings()).names()) {
        if (!names.contains(indexed, Qt::CaseInsensitive))
            names.append(indexed);
    }
    FirstProjectWizard wizard(m_presenter, this);
    wizard.setExistingNames(names);
    wizard.projectNameEdit()->setText(projectnames::proposal(names));
    if (wizardRunner(wizard) != QDialog::Accepted)
        return;
    const QString name = wizard.projectNameEdit()->text().trimmed();
    if (!projectnames::problem(name, names, true).isEmpty())
        return;

    m_projectListWidget->addItem(name);
    m_projectListWidget->setCurrentRow(m_projectListWidget->count() - 1);
    m_general->setRootFolder(fieldcorrections::storedRootFolder(wizard.rootFolderEdit()->text()));
    m_server->host()->setText(wizard.host()->text().trimmed());
    m_server->userEdit()->setText(wizard.userEdit()->text().trimmed());
    m_server->passwordEdit()->setText(wizard.passwordEdit()->text().trimmed());
    m_server->connectionTypeBox()->setCurrentIndex(1);
    // Choosing the protocol proposes its port; an SFTP project gets port 22 in any case.
    m_server->protocolBox()->setCurrentIndex(wizard.protocol() == ServerProtocol::Sftp ? 1 : 0);
    if (wizard.protocol() == ServerProtocol::Sftp)
        m_server->portEdit()->setText(QStringLiteral("22"));
    m_server->keyFileEdit()->setText(wizard.protocol() == ServerProtocol::Sftp ? wizard.keyFileEdit()->text().trimmed()
                                                                               : QString());
    m_editedProject = name;
    // Nothing is stored yet: leaving the new project always offers to save it.
    m_loadedSettings = ProjectSettings();
    m_keyringProblem.clear();
    ProjectStore(m_workspace.settings()).setAutorun(name, false);
    privatefiles::ensureFolder(ProgramFolders::projectFolder(name));
    m_dialUpPage->useNoModem();
    m_expert->parallelTransfersBox()->setValue(projectfields::kNewProjectParallelTransfers);
    // The server page, where the port and the connection type are set: what a new project most
    // likely still needs (the wizard asks for neither).
    m_pages->setCurrentIndex(ServerPage);
    updateActions();
}

void ProjectManagerDialog::reportRefusedOperation(ProjectOperations::Outcome outcome, const ProjectOperations &operations)
{
    if (outcome == ProjectOperations::Outcome::NameTaken)
        m_messages.showInformation(kDuplicateName, 5);
    else if (outcome == ProjectOperations::Outcome::Failed)
        m_messages.showWarning(operations.error());
    keepEditingSelected();
}

void ProjectManagerDialog::copyProject()
{
    const QString source = selectedName();
    if (source.isEmpty())
        return;
    saveProject(source, WriteMode::OfferToSave);
    const QString name = askNewName(QString(), true);
    if (name.isEmpty()) {
        keepEditingSelected();
        return;
    }
    ProjectOperations operations(m_workspace.settings());
    const ProjectOperations::Outcome outcome = operations.copy(source, name);
    if (outcome != ProjectOperations::Outcome::Done) {
        reportRefusedOperation(outcome, operations);
        return;
    }
    m_projectListWidget->addItem(name);
    m_projectListWidget->setCurrentRow(m_projectListWidget->count() - 1);
    m_projectListWidget->setFocus();
    m_editedProject = selectedName();
    updateActions();
}

void ProjectManagerDialog::renameProject()
{
    QListWidgetItem *item = m_projectListWidget->currentItem();
    if (!item)
        return;
    const QString oldName = item->text();
    saveProject(m_editedProject, WriteMode::OfferToSave);
    const QString name = askNewName(oldName, false);
    if (name.isEmpty()) {
        keepEditingSelected();
        return;
    }
    ProjectOperations operations(m_workspace.settings());
    const ProjectOperations::Outcome outcome = operations.rename(oldName, name);
    if (outcome != ProjectOperations::Outcome::Done) {
        // The project's own name in other letter case changes nothing; another project's name
        // would overwrite that project.
        reportRefusedOperation(outcome, operations);
        return;
    }
    if (sameName(oldName, m_workspace.currentProject()))
        m_currentProjectChanged = true;
    m_editedProject = name;
    item->setText(name);
    m_projectListWidget->sortItems();
    m_projectListWidget->setCurrentItem(item);
}

void ProjectManagerDialog::deleteProject()
{
    QListWidgetItem *item = m_projectListWidget->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    const int answer = m_messages.showBox(QStringLiteral("Achtung. Das Projekt wird gelöscht!\n\n") + name
                                                + QStringLiteral("\n\nProjekt wirklich löschen ?"),
                                            MessageKind::Confirmation, MessageButton::Yes | MessageButton::No);
    if (answer != MessageResult::Yes)
        return;
    m_editedProject.clear();
    if (sameName(name, m_workspace.currentProject()))
        m_currentProjectChanged = true;
    ProjectOperations(m_workspace.settings()).remove(name);
    delete item;
    m_projectListWidget->setFocus();
    updateActions();
}

void ProjectManagerDialog::changeRootFolder()
{
    const QString name = selectedName();
    bool dropList = false;
    if (!name.isEmpty() && QFileInfo::exists(ProjectStore::listFile(name))) {
        const int answer = m_messages.showBox(
            QStringLiteral("Sie können den Homepage Ordner nur ändern, wenn die Dateiliste keine Einträge enthält. "
                           "Soll die bestehende Dateiliste gelöscht werden ?"),
            MessageKind::Warning, MessageButton::Yes | MessageButton::No);
        if (answer != MessageResult::Yes)
            return;
        dropList = true;
    }
    const QString present = m_general->rootFolder();
    const QString chosen = folderChooser(QFileInfo(present).isDir() ? present : QString());
    if (chosen.trimmed().isEmpty())
        return;
    m_general->setRootFolder(fieldcorrections::storedRootFolder(chosen));
    if (!dropList)
        return;
    ProjectStore::removeList(name);
    if (sameName(name, m_workspace.currentProject()))
        m_currentProjectChanged = true;
}

ProjectCheckFields ProjectManagerDialog::checkFields() const
{
    ProjectForm form;
    m_general->collect(form);
    m_server->collect(form);
    m_dialUpPage->collect(form);
    ProjectCheckFields fields;
    fields.rootFolder = form.root;
    fields.protocol = form.protocol;
    fields.keyFile = form.keyFile.trimmed();
    fields.host = form.host.trimmed();
    fields.user = form.user.trimmed();
    fields.password = form.password.trimmed();
    fields.port = m_server->portEdit()->text().trimmed();
    fields.timeout = m_server->timeoutEdit()->text().trimmed();
    fields.connectionType = static_cast<ConnectionKind>(connectiontypes::storedType(form.connectionIndex));
    fields.sslType = form.sslType;
    fields.proxy = form.proxy.trimmed();
    fields.proxyPort = form.proxyPort.trimmed();
    fields.proxyUser = form.proxyUser.trimmed();
    fields.proxyPassword = form.proxyPassword.trimmed();
    fields.portStart = m_expert->portRangeStartEdit()->text().toInt();
    fields.portEnd = m_expert->portRangeEndEdit()->text().toInt();
    fields.dialUp = !form.noModem;
    fields.trustedFingerprints = trustedcertificates::read(m_editedSettings);
    return fields;
}

void ProjectManagerDialog::checkProject()
{
    m_messages.showInformation(checkProjectFields(checkFields()).text, 10);
}

void ProjectManagerDialog::connectionTestClicked()
{
    // While the test runs, no other project can be picked, made or removed under it; "Beenden"
    // stays to end the test and the dialog.
    const DisabledGroup testRunning{m_projectBar, m_projectListWidget, m_pages};
    m_testPanel->runTest(checkFields());
}

void ProjectManagerDialog::takeSystemProxy()
{
    const systemproxy::ProxyEndpoint endpoint = systemproxy::systemProxy();
    m_server->proxyEdit()->setText(endpoint.host);
    m_server->proxyPortEdit()->setText(QString::number(endpoint.port));
}

void ProjectManagerDialog::closeManager()
{
    accept();
}

void ProjectManagerDialog::updateActions()
{
    const bool anyProject = m_projectListWidget->count() > 0;
    for (const char *name : {"copyProject", "deleteProject", "renameProject", "checkProject"})
        action(QLatin1String(name))->setEnabled(anyProject);
    // An SFTP login may need no password: the key file or the agent can stand in for it.
    const bool passwordNeeded = m_server->protocol() == ServerProtocol::Ftp;
    m_server->connectionTestButton()->setEnabled(
        !m_server->host()->text().isEmpty() && !m_server->userEdit()->text().isEmpty()
        && (!passwordNeeded || !m_server->passwordEdit()->text().isEmpty()));
    setWindowTitle(QStringLiteral("Loftwing Projekt Verwaltung ") + QString::number(m_projectListWidget->count())
                   + QStringLiteral(" Projekte"));
}

void ProjectManagerDialog::done(int result)
{
    if (!m_closing) {
        m_closing = true;
        m_idle->stop();
        m_testPanel->test().stop();
        saveProject(m_editedProject, WriteMode::OfferToSave);
    }
    QDialog::done(result);
}

void ProjectManagerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    if (m_projectListWidget->count() == 0)
        QTimer::singleShot(0, this, &ProjectManagerDialog::runFirstProjectWizard);
}

void ProjectManagerDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_projectListWidget->setFocus();
}

void ProjectManagerDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        openHelpTopic(m_messages, QString::fromLatin1(helptopic::kProjectSetup));
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace loftwing
