// A server file of the client mode opened in the editor, changed and sent back to pyftpdlib; the
// temporary copy is gone afterwards and the transfer-mode and keep-alive entries are as before.
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectstore.h"
#include "core/transfer/serversession.h"
#include "core/workspace/workspace.h"
#include "gui/client/clientpanel.h"
#include "gui/client/filepanemodel.h"
#include "gui/editor/editorwindow.h"
#include "gui/editor/viewercontroller.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/transfer/sessioncontroller.h"
#include "support/ftptestservers.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(fehlt)");
}

class ServerFileViewTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    QTemporaryDir m_site;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    test::RecordingPresenter m_presenter;
    test::PyftpdlibServer m_server;
    std::unique_ptr<MainWindow> m_window;

    void SetUp() override
    {
        m_workspace.setWaitHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
        const QString problem = m_server.start({});
        if (!problem.isEmpty())
            GTEST_SKIP() << problem.toStdString();
        writeFile(m_server.rootFolder() + QStringLiteral("/www/index.htm"), "<html>\r\nalt\r\n</html>\r\n");
        ProjectSettings settings = projectfields::newProjectSettings();
        settings.setString(QStringLiteral("root"), m_site.path());
        settings.setBool(QStringLiteral("cbPruefen"), false);
        settings.setString(QStringLiteral("url"), m_server.address());
        settings.setString(QStringLiteral("port"), QString::number(m_server.port()));
        settings.setString(QStringLiteral("user"), test::PyftpdlibServer::user());
        settings.setString(QStringLiteral("pw"),
                           PasswordProtection::fromSettings(m_store).protect(test::PyftpdlibServer::password()));
        settings.setString(QStringLiteral("usever"), QStringLiteral("1"));
        settings.setString(QStringLiteral("timeout"), QStringLiteral("10"));
        settings.setString(QStringLiteral("dir"), QStringLiteral("/www"));
        ASSERT_TRUE(ProjectStore(m_store).create(QStringLiteral("Web"), settings));
        m_store.writeString(settingskeys::Default, QStringLiteral("LastAccount"), QStringLiteral("Web"));
        m_window = std::make_unique<MainWindow>(m_workspace, &m_presenter);
        m_window->startUp();
        m_window->show();
    }

    void TearDown() override
    {
        if (m_window)
            m_window->close();
        m_window.reset();
    }

    bool checked(const char *name) { return m_window->actions().action(QLatin1String(name))->isChecked(); }
};

} // namespace

TEST_F(ServerFileViewTest, AnEditedServerFileGoesBackAndItsCopyIsDeleted)
{
    ASSERT_TRUE(m_window->actions().execute(QStringLiteral("startClient")));
    ASSERT_FALSE(m_window->isFileListMode());
    m_window->actions().action(QStringLiteral("transferModeAscii"))->setChecked(true);
    m_window->actions().action(QStringLiteral("keepClientConnection"))->setChecked(false);

    ClientPanel &panel = *m_window->clientPanel();
    int row = -1;
    for (int i = 0; i < panel.serverFileModel().rowCount(); ++i) {
        if (panel.serverFileModel().row(i).name == QLatin1String("index.htm"))
            row = i;
    }
    ASSERT_GE(row, 0);
    panel.serverFiles()->selectionModel()->select(panel.serverFileModel().index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    QString copy;
    bool edited = false;
    // The fetch lets events through, so the editor is waited for until it is shown.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, m_window.get(), [&] {
        auto *editor = m_window->findChild<EditorWindow *>();
        if (!editor || !editor->isVisible())
            return;
        poll.stop();
        EXPECT_EQ(editor->statusText(3), QStringLiteral("/www/index.htm"));
        EXPECT_EQ(editor->documentType(), QStringLiteral("html"));
        EXPECT_TRUE(checked("keepClientConnection")) << "the connection is kept while the editor is open";
        copy = editor->filePath();
        EXPECT_TRUE(QFile::exists(copy));
        editor->textArea()->setText(QStringLiteral("<html>\nneu\n</html>\n"));
        EXPECT_TRUE(editor->saveUnix());
        editor->textArea()->append(QStringLiteral("<!-- ende -->"));
        EXPECT_TRUE(editor->sendWithMode(TransferMode::Binary));
        EXPECT_TRUE(checked("transferModeBinary"));
        edited = true;
        editor->done(QDialog::Accepted);
    });
    poll.start();
    m_window->viewers().viewServerFile();
    ASSERT_TRUE(edited) << m_presenter.texts().join(u'\n').toStdString();
    EXPECT_EQ(contentOf(m_server.rootFolder() + QStringLiteral("/www/index.htm")), "<html>\nneu\n</html>\n<!-- ende -->\n");
    EXPECT_FALSE(copy.isEmpty());
    EXPECT_FALSE(QFile::exists(copy)) << "the temporary copy is deleted";
    EXPECT_TRUE(checked("transferModeAscii"));
    EXPECT_FALSE(checked("transferModeBinary"));
    EXPECT_FALSE(checked("keepClientConnection"));
    EXPECT_TRUE(m_presenter.texts().contains(QStringLiteral("Die Datei\r\n/www/index.htm\r\nwurde auf an den Server gesendet")));

    // More than one row: the user is told and nothing is fetched.
    ASSERT_TRUE(m_window->actions().execute(QStringLiteral("selectAllServer")));
    panel.serverFiles()->selectionModel()->clearSelection();
    m_window->viewers().viewServerFile();
    EXPECT_EQ(m_presenter.texts().last(), QStringLiteral("Es muß bzw. darf nur eine Datei markiert sein."));
}
