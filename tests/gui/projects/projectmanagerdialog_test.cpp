#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/base/textprompt.h"
#include "core/filelist/liststream.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"
#include "gui/projects/firstprojectwizard.h"
#include "gui/projects/projectexpertpage.h"
#include "gui/projects/projectgeneralpage.h"
#include "gui/projects/connectiontestpanel.h"
#include "gui/projects/projectmanagerdialog.h"
#include "gui/projects/projectserverpage.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace loftwing;

namespace {

// Answers the name prompt with the scripted texts; cancels when none is left.
class ScriptedPrompt : public TextPrompt
{
public:
    bool askText(const QString &caption, const QString &, bool, QString &text) override
    {
        captions.append(caption);
        if (answers.isEmpty())
            return false;
        text = answers.takeFirst();
        return true;
    }
    QStringList answers;
    QStringList captions;
};

class ProjectManagerTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    QTemporaryDir m_site;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;
    ScriptedPrompt m_prompt;

    void createProject(const QString &name, const QString &settingsText, bool withList = false)
    {
        ProjectStore store(m_store);
        ASSERT_TRUE(store.create(name, ProjectSettings::fromBytes(settingsText.toUtf8())));
        if (withList) {
            ASSERT_TRUE(store.writeList(name, liststream::write({}, {})));
        }
    }

    ProjectSettings storedSettings(const QString &name)
    {
        const ProjectContainer::ReadResult read = ProjectStore(m_store).readSettingsContainer(name);
        EXPECT_EQ(read.status, ProjectContainer::Status::Ok) << name.toStdString();
        return ProjectSettings::fromBytes(read.data);
    }

    static QStringList listed(const ProjectManagerDialog &dialog)
    {
        QStringList names;
        for (int row = 0; row < dialog.projectListWidget()->count(); ++row)
            names.append(dialog.projectListWidget()->item(row)->text());
        return names;
    }
};

TEST_F(ProjectManagerTest, ACopyUnderANameThatDiffersOnlyInCaseIsRefused)
{
    createProject(QStringLiteral("Alpha"), QStringLiteral("user=a\r\n"));
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    dialog.selectProject(QStringLiteral("Alpha"));
    m_prompt.answers = {QStringLiteral(" aLPHA ")};
    dialog.action(QStringLiteral("copyProject"))->trigger();

    EXPECT_EQ(m_prompt.captions, QStringList{QStringLiteral("Name für das Projekt eingeben.")});
    ASSERT_EQ(m_presenter.shown().size(), 1);
    EXPECT_EQ(m_presenter.shown().constFirst().text, QStringLiteral("Ein Projekt unter diesem Namen existiert bereits!"));
    EXPECT_EQ(m_presenter.shown().constFirst().seconds, 5);
    EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("Alpha")});
    EXPECT_EQ(ProjectStore(m_store).names(), QStringList{QStringLiteral("Alpha")});
}

TEST_F(ProjectManagerTest, CopyAddsTheProjectAndSelectsIt)
{
    createProject(QStringLiteral("Alpha"), QStringLiteral("user=a\r\n"), true);
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    dialog.selectProject(QStringLiteral("Alpha"));
    m_prompt.answers = {QStringLiteral("Kopie")};
    dialog.copyProject();
    EXPECT_EQ(listed(dialog), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Kopie")}));
    EXPECT_EQ(dialog.projectListWidget()->currentItem()->text(), QStringLiteral("Kopie"));
    EXPECT_EQ(dialog.editedProject(), QStringLiteral("Kopie"));
    EXPECT_EQ(dialog.serverPage()->userEdit()->text(), QStringLiteral("a"));
    EXPECT_EQ(storedSettings(QStringLiteral("Kopie")).value(QStringLiteral("user")), QStringLiteral("a"));
    EXPECT_TRUE(QFile::exists(ProjectStore::listFile(QStringLiteral("Kopie"))));
    EXPECT_TRUE(m_presenter.shown().isEmpty());
}

TEST_F(ProjectManagerTest, RenameMovesTheProjectButNeverOntoAnotherOne)
{
    createProject(QStringLiteral("Alpha"), QStringLiteral("user=a\r\n"), true);
    createProject(QStringLiteral("Beta"), QStringLiteral("user=b\r\n"), true);
    m_workspace.project().name = QStringLiteral("Alpha");
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    ASSERT_EQ(dialog.projectListWidget()->currentItem()->text(), QStringLiteral("Alpha"));

    // Another project's name is refused; the project's own name in other case changes nothing.
    m_prompt.answers = {QStringLiteral("BETA"), QStringLiteral("alpha")};
    dialog.renameProject();
    dialog.renameProject();
    EXPECT_EQ(m_presenter.texts(), QStringList{QStringLiteral("Ein Projekt unter diesem Namen existiert bereits!")});
    EXPECT_EQ(ProjectStore(m_store).names(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_EQ(storedSettings(QStringLiteral("Alpha")).value(QStringLiteral("user")), QStringLiteral("a"));
    EXPECT_EQ(storedSettings(QStringLiteral("Beta")).value(QStringLiteral("user")), QStringLiteral("b"));
    EXPECT_FALSE(dialog.currentProjectChanged());
    EXPECT_EQ(dialog.editedProject(), QStringLiteral("Alpha"));

    m_prompt.answers = {QStringLiteral("Zeta")};
    dialog.renameProject();
    EXPECT_EQ(listed(dialog), (QStringList{QStringLiteral("Beta"), QStringLiteral("Zeta")}));
    EXPECT_EQ(dialog.projectListWidget()->currentItem()->text(), QStringLiteral("Zeta"));
    EXPECT_EQ(ProjectStore(m_store).names(), (QStringList{QStringLiteral("Beta"), QStringLiteral("Zeta")}));
    EXPECT_EQ(storedSettings(QStringLiteral("Zeta")).value(QStringLiteral("user")), QStringLiteral("a"));
    EXPECT_TRUE(QFile::exists(ProjectStore::listFile(QStringLiteral("Zeta"))));
    EXPECT_FALSE(QDir(ProgramFolders::projectFolder(QStringLiteral("Alpha"))).exists());
    EXPECT_TRUE(dialog.currentProjectChanged());
}

TEST_F(ProjectManagerTest, DeleteAsksAndRemovesTheProject)
{
    createProject(QStringLiteral("Alpha"), QStringLiteral("user=a\r\n"), true);
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    dialog.selectProject(QStringLiteral("Alpha"));

    m_presenter.answerNext(MessageResult::No);
    dialog.deleteProject();
    EXPECT_EQ(ProjectStore(m_store).names(), QStringList{QStringLiteral("Alpha")});

    m_presenter.answerNext(MessageResult::Yes);
    dialog.deleteProject();
    ASSERT_EQ(m_presenter.shown().size(), 2);
    EXPECT_EQ(m_presenter.shown().constLast().text,
              QStringLiteral("Achtung. Das Projekt wird gelöscht!\n\nAlpha\n\nProjekt wirklich löschen ?"));
    EXPECT_TRUE(ProjectStore(m_store).names().isEmpty());
    EXPECT_FALSE(QDir(ProgramFolders::projectFolder(QStringLiteral("Alpha"))).exists());
    EXPECT_EQ(dialog.projectListWidget()->count(), 0);
    for (const char *name : {"copyProject", "renameProject", "deleteProject", "checkProject"})
        EXPECT_FALSE(dialog.action(QLatin1String(name))->isEnabled()) << name;
    EXPECT_TRUE(dialog.action(QStringLiteral("newProject"))->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Loftwing Projekt Verwaltung 0 Projekte"));
}

TEST_F(ProjectManagerTest, StoredValuesAreShownAndWrittenBackByTheDialogsRules)
{
    struct Case
    {
        QString stored;
        QString key;
        QString shown;
        QString written;
    };
    const Case cases[] = {
        {QStringLiteral("usever=3"), QStringLiteral("usever"), QStringLiteral("Proxy"), QStringLiteral("2")},
        {QStringLiteral("usever=4"), QStringLiteral("usever"), QStringLiteral("Socks 4"), QStringLiteral("4")},
        {QStringLiteral("BandLimit=2"), QStringLiteral("BandLimit"), QStringLiteral("3"), QStringLiteral("3")},
        {QStringLiteral("BandLimit=0"), QStringLiteral("BandLimit"), QStringLiteral("0"), QStringLiteral("0")},
        // A project stored before "Parallele Übertragungen" existed keeps one connection.
        {QStringLiteral("url=a"), QStringLiteral("parallel"), QStringLiteral("1"), QStringLiteral("1")},
        {QStringLiteral("parallel=6"), QStringLiteral("parallel"), QStringLiteral("6"), QStringLiteral("6")},
        {QStringLiteral("parallel=12"), QStringLiteral("parallel"), QStringLiteral("8"), QStringLiteral("8")},
    };
    const auto shownValue = [](ProjectManagerDialog &dialog, const QString &key) {
        if (key == QLatin1String("usever"))
            return dialog.serverPage()->connectionTypeBox()->currentText();
        if (key == QLatin1String("parallel"))
            return dialog.expertPage()->parallelTransfersBox()->text();
        return dialog.expertPage()->bandLimitEdit()->text();
    };
    for (const Case &c : cases) {
        createProject(QStringLiteral("Alpha"), c.stored + QStringLiteral("\r\nuser=a\r\n"));
        m_presenter.clear();
        {
            ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
            dialog.selectProject(QStringLiteral("Alpha"));
            EXPECT_EQ(shownValue(dialog, c.key), c.shown) << c.stored.toStdString();
            dialog.serverPage()->userEdit()->setText(QStringLiteral("b"));
            // No scripted answer: the question is answered as Enter answers it, and keeps the changes.
            dialog.closeManager();
        }
        EXPECT_EQ(m_presenter.texts().join(QLatin1Char('|')).toStdString(),
                  "Die Angaben zum Projekt Alpha wurden geändert\r\nSollen die Änderungen übernommen werden ?");
        EXPECT_EQ(storedSettings(QStringLiteral("Alpha")).value(c.key), c.written) << c.stored.toStdString();
    }
}

TEST_F(ProjectManagerTest, ProxyTypesEnableTheProxyFields)
{
    createProject(QStringLiteral("Alpha"), QStringLiteral("usever=3\r\n"));
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    dialog.selectProject(QStringLiteral("Alpha"));
    ProjectServerPage *page = dialog.serverPage();
    struct Case
    {
        QString type;
        bool group, user, password, portRange;
    };
    const Case cases[] = {
        {QStringLiteral("Proxy"), true, false, true, false},
        {QStringLiteral("Direkt"), false, false, true, true},
        {QStringLiteral("Direkt passiv"), false, false, true, false},
        {QStringLiteral("Socks 4a"), true, true, true, false},
        {QStringLiteral("Socks 5 ohne Useranmeldung"), true, false, false, false},
    };
    for (const Case &c : cases) {
        page->connectionTypeBox()->setCurrentText(c.type);
        EXPECT_EQ(page->proxyGroup()->isEnabled(), c.group) << c.type.toStdString();
        EXPECT_EQ(page->proxyUserEdit()->isEnabledTo(page->proxyGroup()), c.user) << c.type.toStdString();
        EXPECT_EQ(page->proxyPasswordEdit()->isEnabledTo(page->proxyGroup()), c.password) << c.type.toStdString();
        EXPECT_EQ(dialog.expertPage()->portRangeStartEdit()->isEnabled(), c.portRange) << c.type.toStdString();
    }
}

TEST_F(ProjectManagerTest, ChoosingSftpProposesPort22AndDisablesTheFtpOnlyControls)
{
    createProject(QStringLiteral("Alpha"), QStringLiteral("usever=0\r\nSSLType=1\r\nlista=true\r\nuser=a\r\n"));
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    dialog.selectProject(QStringLiteral("Alpha"));
    ProjectServerPage *page = dialog.serverPage();
    const auto entryEnabled = [page](const QString &caption) {
        auto *model = qobject_cast<QStandardItemModel *>(page->connectionTypeBox()->model());
        return model->item(page->connectionTypeBox()->findText(caption))->isEnabled();
    };
    struct Control
    {
        const char *name;
        std::function<bool()> usable;
    };
    const Control controls[] = {
        {"TLS type", [&] { return page->sslTypeBox()->isEnabled(); }},
        {"LIST -a", [&] { return page->listAllBox()->isEnabled(); }},
        {"active direct entry", [&] { return entryEnabled(QStringLiteral("Direkt")); }},
        {"ftp proxy entry", [&] { return entryEnabled(QStringLiteral("Proxy")); }},
        {"data port range", [&] { return dialog.expertPage()->portRangeStartEdit()->isEnabled(); }},
        {"ascii list", [&] { return dialog.generalPage()->asciiExtensionsEdit()->isEnabled(); }},
    };
    struct Case
    {
        int protocolIndex;
        QString portBefore;
        QString portAfter;
    };
    // The usual port follows the protocol; a port of one's own stays.
    const Case cases[] = {
        {1, QStringLiteral("21"), QStringLiteral("22")},
        {0, QStringLiteral("22"), QStringLiteral("21")},
        {1, QStringLiteral("2121"), QStringLiteral("2121")},
        {0, QStringLiteral("2222"), QStringLiteral("2222")},
    };
    EXPECT_EQ(page->protocolBox()->currentText(), QStringLiteral("FTP")) << "a project without the key is FTP";
    for (const Case &c : cases) {
        page->portEdit()->setText(c.portBefore);
        page->protocolBox()->setCurrentIndex(c.protocolIndex);
        const bool sftp = c.protocolIndex == 1;
        EXPECT_EQ(page->portEdit()->text(), c.portAfter) << c.portBefore.toStdString();
        EXPECT_EQ(page->keyFileEdit()->isVisibleTo(page), sftp);
        EXPECT_EQ(page->keyFileEdit()->isEnabledTo(page), sftp);
        for (const Control &control : controls)
            EXPECT_EQ(control.usable(), !sftp) << control.name << " with protocol " << c.protocolIndex;
        EXPECT_TRUE(entryEnabled(QStringLiteral("Socks 5"))) << "SOCKS stays for both";
    }

    // With SFTP the SOCKS fields stay, the FTP proxy's go.
    page->protocolBox()->setCurrentIndex(1);
    page->connectionTypeBox()->setCurrentText(QStringLiteral("Socks 5"));
    EXPECT_TRUE(page->proxyGroup()->isEnabled());
    page->connectionTypeBox()->setCurrentText(QStringLiteral("Proxy"));
    EXPECT_FALSE(page->proxyGroup()->isEnabled());
    page->protocolBox()->setCurrentIndex(0);
    EXPECT_TRUE(page->proxyGroup()->isEnabled());
}

TEST_F(ProjectManagerTest, AnSftpProjectStoresItsProtocolAndKeyFile)
{
    createProject(QStringLiteral("Alpha"), QStringLiteral("user=a\r\nport=21\r\n"));
    QStringList chooserStarts;
    {
        ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
        dialog.selectProject(QStringLiteral("Alpha"));
        ProjectServerPage *page = dialog.serverPage();
        page->protocolBox()->setCurrentIndex(1);
        page->keyFileChooser = [&](const QString &start) {
            chooserStarts.append(start);
            return QStringLiteral("/home/web/.ssh/id_ed25519");
        };
        page->keyFileButton()->click();
        m_presenter.answerNext(MessageResult::Yes);
        dialog.closeManager();
    }
    EXPECT_EQ(chooserStarts, QStringList{QString()}) << "no key yet: the chooser opens in ~/.ssh";
    const ProjectSettings stored = storedSettings(QStringLiteral("Alpha"));
    EXPECT_EQ(stored.value(QStringLiteral("Protocol")), QStringLiteral("1"));
    EXPECT_EQ(stored.value(QStringLiteral("SshKeyFile")), QStringLiteral("/home/web/.ssh/id_ed25519"));
    EXPECT_EQ(stored.value(QStringLiteral("port")), QStringLiteral("22"));
    EXPECT_TRUE(stored.toBytes().endsWith("Protocol=1\r\nSshKeyFile=/home/web/.ssh/id_ed25519\r\n"));

    // Shown again as stored, and the shown project's port is not proposed anew.
    createProject(QStringLiteral("Beta"), QStringLiteral("Protocol=1\r\nport=21\r\nSSLType=2\r\n"));
    createProject(QStringLiteral("Gamma"), QStringLiteral("port=22\r\n"));
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    dialog.selectProject(QStringLiteral("Alpha"));
    EXPECT_EQ(dialog.serverPage()->protocolBox()->currentText(), QStringLiteral("SFTP (SSH)"));
    EXPECT_EQ(dialog.serverPage()->keyFileEdit()->text(), QStringLiteral("/home/web/.ssh/id_ed25519"));
    dialog.selectProject(QStringLiteral("Gamma"));
    EXPECT_EQ(dialog.serverPage()->protocolBox()->currentText(), QStringLiteral("FTP"));
    EXPECT_EQ(dialog.serverPage()->portEdit()->text(), QStringLiteral("22"));
    EXPECT_FALSE(dialog.serverPage()->keyFileEdit()->isVisibleTo(dialog.serverPage()));
    dialog.selectProject(QStringLiteral("Beta"));
    EXPECT_EQ(dialog.serverPage()->portEdit()->text(), QStringLiteral("21"));
    EXPECT_TRUE(dialog.serverPage()->keyFileEdit()->text().isEmpty());
    EXPECT_FALSE(dialog.serverPage()->sslTypeBox()->isEnabled());
    EXPECT_EQ(dialog.serverPage()->sslTypeBox()->currentText(), QStringLiteral("AUTH SSL")) << "kept, only unused";
}

TEST_F(ProjectManagerTest, LeavingAnEditedProjectAsksWhetherToSave)
{
    for (const int answer : {MessageResult::Yes, MessageResult::No}) {
        createProject(QStringLiteral("Alpha"), QStringLiteral("user=alt\r\n"));
        createProject(QStringLiteral("Beta"), QStringLiteral("user=b\r\n"));
        m_presenter.clear();
        ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
        dialog.selectProject(QStringLiteral("Alpha"));
        dialog.serverPage()->userEdit()->setText(QStringLiteral("neu"));
        m_presenter.answerNext(answer);
        dialog.selectProject(QStringLiteral("Beta"));

        ASSERT_EQ(m_presenter.shown().size(), 1) << m_presenter.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m_presenter.shown().constFirst().text.toStdString(),
                  QStringLiteral("Die Angaben zum Projekt Alpha wurden geändert\r\nSollen die Änderungen übernommen "
                                 "werden ?").toStdString());
        EXPECT_EQ(m_presenter.shown().constFirst().buttons, MessageButton::Yes | MessageButton::No);
        EXPECT_EQ(storedSettings(QStringLiteral("Alpha")).value(QStringLiteral("user")),
                  answer == MessageResult::Yes ? QStringLiteral("neu") : QStringLiteral("alt"));
        EXPECT_EQ(dialog.serverPage()->userEdit()->text(), QStringLiteral("b"));
    }
}

TEST_F(ProjectManagerTest, LoadingAndLeavingUnchangedAsksNothing)
{
    // The stored text holds only two keys and a password in the old Base64 form: what the fields
    // write back differs from it, but nothing was edited.
    createProject(QStringLiteral("Alpha"), QStringLiteral("url=ftp.example.org\r\npw=Z2VoZWlt\r\n"));
    createProject(QStringLiteral("Beta"), QString());
    const QByteArray storedBefore = ProjectStore(m_store).readSettingsContainer(QStringLiteral("Alpha")).data;
    {
        ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
        dialog.selectProject(QStringLiteral("Alpha"));
        EXPECT_EQ(dialog.serverPage()->passwordEdit()->text(), QStringLiteral("geheim"));
        dialog.selectProject(QStringLiteral("Beta"));
        dialog.selectProject(QStringLiteral("Alpha"));
        dialog.reject();
    }
    EXPECT_TRUE(m_presenter.shown().isEmpty());
    EXPECT_EQ(ProjectStore(m_store).readSettingsContainer(QStringLiteral("Alpha")).data, storedBefore);
}

TEST_F(ProjectManagerTest, LeavingANumberFieldCorrectsOrRefusesItsValue)
{
    createProject(QStringLiteral("Alpha"), QString());
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.pageControl()->setCurrentWidget(dialog.serverPage());
    struct Case
    {
        QLineEdit *field;
        QString typed;
        QString after;
        QString message;
    };
    const Case cases[] = {
        {dialog.serverPage()->portEdit(), QStringLiteral("20"), QStringLiteral("21"), QString()},
        {dialog.serverPage()->portEdit(), QStringLiteral("70000"), QStringLiteral("21"),
         QStringLiteral("port: erlaubt ist eine Zahl von 0 bis 65535")},
        {dialog.serverPage()->timeoutEdit(), QStringLiteral("5"), QStringLiteral("10"), QString()},
        {dialog.serverPage()->timeoutEdit(), QStringLiteral("500"), QStringLiteral("60"),
         QStringLiteral("timeout: erlaubt ist eine Zahl von 10 bis 120")},
    };
    for (const Case &c : cases) {
        m_presenter.clear();
        c.field->setFocus(Qt::MouseFocusReason);
        c.field->setText(c.typed);
        dialog.serverPage()->userEdit()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(c.field->text(), c.after) << c.typed.toStdString();
        EXPECT_TRUE(c.field->hasFocus()) << "the corrected field keeps the focus";
        EXPECT_EQ(m_presenter.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST_F(ProjectManagerTest, WithoutProjectsTheWizardStartsAtOnce)
{
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    int wizardRuns = 0;
    QStringList proposed;
    dialog.wizardRunner = [&](FirstProjectWizard &wizard) {
        ++wizardRuns;
        proposed.append(wizard.projectNameEdit()->text());
        return int(QDialog::Rejected);
    };
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(wizardRuns, 1);
    EXPECT_EQ(proposed, QStringList{QStringLiteral("Projekt1")});
    EXPECT_EQ(dialog.projectListWidget()->count(), 0);
    EXPECT_FALSE(dialog.action(QStringLiteral("copyProject"))->isEnabled());
    EXPECT_FALSE(dialog.action(QStringLiteral("checkProject"))->isEnabled());
    dialog.reject();
    EXPECT_TRUE(m_presenter.shown().isEmpty());
    EXPECT_TRUE(ProjectStore(m_store).names().isEmpty());
}

TEST_F(ProjectManagerTest, ANewProjectTakesTheWizardsDetailsAndIsOfferedForSaving)
{
    createProject(QStringLiteral("projekt1"), QString());
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    dialog.wizardRunner = [&](FirstProjectWizard &wizard) {
        EXPECT_EQ(wizard.projectNameEdit()->text(), QStringLiteral("Projekt2"));
        wizard.rootFolderEdit()->setText(m_site.path());
        wizard.host()->setText(QStringLiteral("ftp.example.org"));
        wizard.userEdit()->setText(QStringLiteral("web"));
        wizard.passwordEdit()->setText(QStringLiteral("geheim"));
        wizard.takeOver();
        return wizard.result();
    };
    dialog.newProject();
    EXPECT_EQ(dialog.projectListWidget()->currentItem()->text(), QStringLiteral("Projekt2"));
    EXPECT_EQ(dialog.generalPage()->rootFolder(), m_site.path() + QLatin1Char('/'));
    EXPECT_EQ(dialog.serverPage()->connectionTypeBox()->currentText(), QStringLiteral("Direkt passiv"));
    EXPECT_EQ(dialog.pageControl()->currentIndex(), 1) << "the page Server und ftp, with the port";
    EXPECT_EQ(ProjectStore(m_store).names(), (QStringList{QStringLiteral("projekt1"), QStringLiteral("Projekt2")}));

    m_presenter.answerNext(MessageResult::Yes);
    dialog.closeManager();
    ASSERT_EQ(m_presenter.shown().size(), 1);
    const ProjectSettings stored = storedSettings(QStringLiteral("Projekt2"));
    EXPECT_EQ(stored.value(QStringLiteral("url")), QStringLiteral("ftp.example.org"));
    EXPECT_EQ(stored.value(QStringLiteral("usever")), QStringLiteral("1"));
    EXPECT_EQ(stored.value(QStringLiteral("usedun")), QStringLiteral("false"));
    EXPECT_EQ(stored.value(QStringLiteral("parallel")), QStringLiteral("4")) << "a new project uploads over 4 connections";
    EXPECT_EQ(stored.value(QStringLiteral("root")), m_site.path() + QLatin1Char('/'));
    EXPECT_FALSE(stored.value(QStringLiteral("pw")).isEmpty());
    EXPECT_NE(stored.value(QStringLiteral("pw")), QStringLiteral("geheim"));
}

TEST_F(ProjectManagerTest, ANewSftpProjectFromTheWizardGetsPort22AndItsKeyFile)
{
    createProject(QStringLiteral("projekt1"), QStringLiteral("port=2121\r\n"));
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    dialog.selectProject(QStringLiteral("projekt1"));
    dialog.wizardRunner = [&](FirstProjectWizard &wizard) {
        wizard.rootFolderEdit()->setText(m_site.path());
        wizard.protocolBox()->setCurrentIndex(1);
        wizard.host()->setText(QStringLiteral("sftp.example.org"));
        wizard.userEdit()->setText(QStringLiteral("web"));
        wizard.keyFileEdit()->setText(QStringLiteral(" /keys/id_ed25519 "));
        wizard.takeOver();
        return wizard.result();
    };
    dialog.newProject();
    EXPECT_EQ(dialog.serverPage()->protocolBox()->currentText(), QStringLiteral("SFTP (SSH)"));
    EXPECT_EQ(dialog.serverPage()->portEdit()->text(), QStringLiteral("22"));
    EXPECT_TRUE(dialog.serverPage()->connectionTestButton()->isEnabled()) << "SFTP may log in without a password";

    m_presenter.answerNext(MessageResult::Yes);
    dialog.closeManager();
    const ProjectSettings stored = storedSettings(QStringLiteral("Projekt2"));
    EXPECT_EQ(stored.value(QStringLiteral("Protocol")), QStringLiteral("1"));
    EXPECT_EQ(stored.value(QStringLiteral("SshKeyFile")), QStringLiteral("/keys/id_ed25519"));
    EXPECT_EQ(stored.value(QStringLiteral("port")), QStringLiteral("22"));
}

TEST_F(ProjectManagerTest, CancellingTheFolderBrowserKeepsTheFileList)
{
    createProject(QStringLiteral("Alpha"), QString(), true);
    m_workspace.project().name = QStringLiteral("Alpha");
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    QString chosen;
    dialog.folderChooser = [&](const QString &) { return chosen; };

    m_presenter.answerNext(MessageResult::Yes);
    dialog.changeRootFolder();
    EXPECT_TRUE(QFile::exists(ProjectStore::listFile(QStringLiteral("Alpha"))));
    EXPECT_FALSE(dialog.currentProjectChanged());

    chosen = m_site.path();
    m_presenter.answerNext(MessageResult::Yes);
    dialog.changeRootFolder();
    EXPECT_FALSE(QFile::exists(ProjectStore::listFile(QStringLiteral("Alpha"))));
    EXPECT_EQ(dialog.generalPage()->rootFolder(), m_site.path() + QLatin1Char('/'));
    EXPECT_TRUE(dialog.currentProjectChanged());
}

} // namespace

namespace {

TEST_F(ProjectManagerTest, ProjectCheckReportsFromTheEnteredFields)
{
    createProject(QStringLiteral("Alpha"), QStringLiteral("usever=2\r\nproxy=proxy.example.org\r\n"));
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    dialog.selectProject(QStringLiteral("Alpha"));
    dialog.generalPage()->setRootFolder(m_site.path() + QLatin1Char('/'));
    dialog.serverPage()->host()->setText(QStringLiteral("ftp.example.org"));
    dialog.serverPage()->userEdit()->setText(QStringLiteral("web"));
    dialog.updateActions();
    EXPECT_FALSE(dialog.serverPage()->connectionTestButton()->isEnabled()) << "no password yet";
    dialog.serverPage()->passwordEdit()->setText(QStringLiteral("geheim"));
    dialog.updateActions();
    EXPECT_TRUE(dialog.serverPage()->connectionTestButton()->isEnabled());

    dialog.action(QStringLiteral("checkProject"))->trigger();
    ASSERT_EQ(m_presenter.shown().size(), 1);
    EXPECT_EQ(m_presenter.shown().constFirst().seconds, 10);
    EXPECT_TRUE(m_presenter.shown().constFirst().text.contains(QStringLiteral("Proxy Passwort fehlt\r")));
    EXPECT_TRUE(m_presenter.shown().constFirst().text.endsWith(QStringLiteral("\r1 Fehler gefunden")))
        << m_presenter.shown().constFirst().text.toStdString();
}

} // namespace

namespace {

TEST_F(ProjectManagerTest, TheProjectsCannotBeChangedWhileTheConnectionTestRuns)
{
    createProject(QStringLiteral("Alpha"), QString());
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    dialog.selectProject(QStringLiteral("Alpha"));
    dialog.generalPage()->setRootFolder(m_site.path() + QLatin1Char('/'));
    ProjectServerPage &server = *dialog.serverPage();
    server.host()->setText(QStringLiteral("127.0.0.1"));
    server.portEdit()->setText(QStringLiteral("1")); // refused at once
    server.userEdit()->setText(QStringLiteral("web"));
    server.passwordEdit()->setText(QStringLiteral("geheim"));
    dialog.updateActions();

    bool listEnabledDuringTest = true;
    bool pagesEnabledDuringTest = true;
    QObject::connect(&dialog.testPanel()->test(), &ConnectionTest::started, [&] {
        listEnabledDuringTest = dialog.projectListWidget()->isEnabled();
        pagesEnabledDuringTest = server.host()->isEnabled();
    });
    server.connectionTestButton()->click();
    EXPECT_FALSE(listEnabledDuringTest);
    EXPECT_FALSE(pagesEnabledDuringTest);
    EXPECT_TRUE(dialog.projectListWidget()->isEnabled()) << "given back after the test";
    EXPECT_TRUE(server.host()->isEnabled());
}

TEST_F(ProjectManagerTest, ExplorerTakesTheSystemsFtpProxy)
{
    createProject(QStringLiteral("Alpha"), QStringLiteral("usever=2\r\n"));
    const bool hadProxy = qEnvironmentVariableIsSet("ftp_proxy");
    const QByteArray before = qgetenv("ftp_proxy");
    qputenv("ftp_proxy", "http://proxy.example.org:2121/");
    ProjectManagerDialog dialog(m_workspace, m_presenter, m_prompt, nullptr);
    dialog.selectProject(QStringLiteral("Alpha"));
    QTest::mouseClick(dialog.serverPage()->explorerButton(), Qt::LeftButton);
    if (hadProxy)
        qputenv("ftp_proxy", before);
    else
        qunsetenv("ftp_proxy");
    EXPECT_EQ(dialog.serverPage()->proxyEdit()->text(), QStringLiteral("proxy.example.org"));
    EXPECT_EQ(dialog.serverPage()->proxyPortEdit()->text(), QStringLiteral("2121"));
}

} // namespace
