// The client mode of an SFTP project against a real sshd: the host key question, both sides
// shown, and a folder that goes up with its tree and comes back whole.
#include "gui/client/clientmodefixture.h"
#include "support/sshdserver.h"

namespace loftwing::test {
namespace {

class SftpClientModeTest : public testing::Test
{
protected:
    TemporaryHome m_home;
    QTemporaryDir m_site;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    RecordingPresenter m_presenter;
    SshdServer m_server;
    std::unique_ptr<MainWindow> m_window;

    void SetUp() override
    {
        m_workspace.setWaitHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
        const QString problem = m_server.start();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        if (!m_server.passwordLogins())
            GTEST_SKIP() << "password logins need root to make the test account";
        writeFile(m_server.siteFolder() + QStringLiteral("/www/index.htm"), "<html>neu</html>\n");
        // Made by the test, not by the server's account: open it to that account.
        QFile(m_server.siteFolder() + QStringLiteral("/www")).setPermissions(QFileDevice::Permissions(0x7777));
        writeFile(m_site.filePath(QStringLiteral("bilder/x.gif")), QByteArray(2048, 'x'));
        writeFile(m_site.filePath(QStringLiteral("bilder/mit blank/Grüße.txt")), "hallo\n");
        writeFile(m_site.filePath(QStringLiteral("bilder/.htaccess")), "ja\n");

        ProjectSettings settings = projectfields::newProjectSettings();
        settings.setString(QStringLiteral("root"), m_site.path());
        settings.setBool(QStringLiteral("cbPruefen"), false);
        settings.setString(QStringLiteral("url"), m_server.host());
        settings.setString(QStringLiteral("port"), QString::number(m_server.port()));
        settings.setInteger(QStringLiteral("Protocol"), 1);
        settings.setString(QStringLiteral("user"), m_server.userName());
        settings.setString(QStringLiteral("pw"), PasswordProtection::fromSettings(m_store).protect(m_server.password()));
        settings.setString(QStringLiteral("timeout"), QStringLiteral("10"));
        settings.setString(QStringLiteral("dir"), m_server.siteFolder() + QStringLiteral("/www"));
        ASSERT_TRUE(ProjectStore(m_store).create(QStringLiteral("Web"), settings));
        m_store.writeString(settingskeys::Default, QStringLiteral("LastAccount"), QStringLiteral("Web"));
        m_window = std::make_unique<MainWindow>(m_workspace, &m_presenter);
        m_window->startUp();
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
    }

    void TearDown() override
    {
        if (m_window)
            m_window->close();
        m_window.reset();
    }

    QString serverPath(const QString &relative) const { return m_server.siteFolder() + u'/' + relative; }
    QString log() const { return const_cast<Workspace &>(m_workspace).logBuffer().lines().join(u'\n'); }
    ClientPanel &panel() { return *m_window->clientPanel(); }
};

TEST_F(SftpClientModeTest, TheHostKeyIsAskedForOnceAndAFolderGoesUpAndComesBackWhole)
{
    m_presenter.answerNext(MessageResult::Yes); // trust the host key
    ASSERT_TRUE(m_window->actions().execute(QStringLiteral("startClient")));
    ASSERT_FALSE(m_window->isFileListMode()) << log().toStdString();
    EXPECT_EQ(m_presenter.texts().filter(QStringLiteral("SHA256:")).size(), 1) << m_presenter.texts().join(u'\n').toStdString();
    EXPECT_TRUE(namesIn(panel().serverFileModel()).contains(QStringLiteral("index.htm")));

    m_presenter.answerNext(MessageResult::Yes);
    m_window->client().uploadLocalFolder(m_site.filePath(QStringLiteral("bilder")), serverPath(QStringLiteral("www")));
    EXPECT_EQ(contentOf(serverPath(QStringLiteral("www/bilder/x.gif"))), QByteArray(2048, 'x')) << log().toStdString();
    EXPECT_EQ(contentOf(serverPath(QStringLiteral("www/bilder/mit blank/Grüße.txt"))), QByteArray("hallo\n"));
    EXPECT_EQ(contentOf(serverPath(QStringLiteral("www/bilder/.htaccess"))), QByteArray("ja\n"));

    QTemporaryDir back;
    const int row = panel().serverFolderModel().rowOf(QStringLiteral("bilder"));
    ASSERT_GE(row, 0) << log().toStdString();
    panel().serverFolders()->clearSelection();
    panel().serverFolders()->selectionModel()->select(panel().serverFolderModel().index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_window->client().downloadFoldersInto(back.path());
    EXPECT_EQ(contentOf(back.filePath(QStringLiteral("bilder/x.gif"))), QByteArray(2048, 'x')) << log().toStdString();
    EXPECT_EQ(contentOf(back.filePath(QStringLiteral("bilder/mit blank/Grüße.txt"))), QByteArray("hallo\n"));
    EXPECT_EQ(contentOf(back.filePath(QStringLiteral("bilder/.htaccess"))), QByteArray("ja\n"));
}

} // namespace
} // namespace loftwing::test
