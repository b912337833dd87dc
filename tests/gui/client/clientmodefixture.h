#pragma once

// The client mode against pyftpdlib: a main window logged in to a site below /www, with its
// local copy, and helpers that drive the panes as a user does.
#include "core/base/mainwindowsettings.h"
#include "core/base/messages.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/filelist/filelist.h"
#include "core/filelist/listpresentation.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectstore.h"
#include "core/transfer/serversession.h"
#include "core/transfer/uploadrunner.h"
#include "core/workspace/workspace.h"
#include "gui/client/clientcontroller.h"
#include "gui/client/clientpanel.h"
#include "gui/client/filepanemodel.h"
#include "gui/client/serverfoldermodel.h"
#include "gui/mainwindow/mainactions.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/transfer/sessioncontroller.h"
#include "gui/transfer/uploadcontroller.h"
#include "support/ftptestservers.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSplitter>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>


namespace loftwing::test {

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(fehlt)");
}

inline QStringList namesIn(const QAbstractItemModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.index(row, 0).data().toString());
    return names;
}

// A site on pyftpdlib below /www and its local copy.
// Keyboard focus decides which side a command works on; the window may need a moment to take
// it when the machine is busy.
inline void giveFocus(QWidget *widget)
{
    widget->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([widget] { return widget->hasFocus(); }, 5000)) << widget->objectName().toStdString();
}

class ClientModeTest : public testing::Test
{
protected:
    TemporaryHome m_home;
    QTemporaryDir m_site;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    Workspace m_workspace{m_store};
    RecordingPresenter m_presenter;
    PyftpdlibServer m_server;
    std::unique_ptr<MainWindow> m_window;
    PyftpdlibServer::Options m_serverOptions;

    void SetUp() override
    {
        m_workspace.setWaitHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
        const QString problem = m_server.start(m_serverOptions);
        if (!problem.isEmpty())
            GTEST_SKIP() << problem.toStdString();
        writeFile(serverPath("www/index.htm"), "<html>neu</html>\n");
        writeFile(serverPath("www/bilder/a.gif"), QByteArray(3000, 'g'));
        writeFile(serverPath("www/bilder/tief/b.txt"), "tief unten\n");
        writeFile(m_site.filePath(QStringLiteral("index.htm")), "<html>alt</html>\n");
        writeFile(m_site.filePath(QStringLiteral("kontakt.htm")), "kontakt\n");
        writeFile(m_site.filePath(QStringLiteral(".versteckt")), "x\n");
        QDir().mkpath(m_site.filePath(QStringLiteral("bilder")));
        createProject(QStringLiteral("Web"), QStringLiteral("/www"));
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

    void createProject(const QString &name, const QString &serverFolder)
    {
        ProjectSettings settings = projectfields::newProjectSettings();
        settings.setString(QStringLiteral("root"), m_site.path());
        settings.setBool(QStringLiteral("cbPruefen"), false);
        settings.setString(QStringLiteral("url"), m_server.address());
        settings.setString(QStringLiteral("port"), QString::number(m_server.port()));
        settings.setString(QStringLiteral("user"), PyftpdlibServer::user());
        settings.setString(QStringLiteral("pw"),
                           PasswordProtection::fromSettings(m_store).protect(PyftpdlibServer::password()));
        settings.setString(QStringLiteral("usever"), QStringLiteral("1"));
        settings.setString(QStringLiteral("timeout"), QStringLiteral("10"));
        settings.setString(QStringLiteral("dir"), serverFolder);
        ASSERT_TRUE(ProjectStore(m_store).create(name, settings));
    }

    QString serverPath(const char *relative) const { return m_server.rootFolder() + u'/' + QString::fromUtf8(relative); }
    ClientPanel &panel() { return *m_window->clientPanel(); }
    ServerSession &session() { return m_window->session().session(); }
    QString log() const { return const_cast<Workspace &>(m_workspace).logBuffer().lines().join(u'\n'); }

    void enter()
    {
        ASSERT_TRUE(m_window->actions().execute(QStringLiteral("startClient")));
        ASSERT_FALSE(m_window->isFileListMode()) << log().toStdString();
    }

    // Selects the server folder row of that name and double-clicks it.
    void openFolder(const QString &name)
    {
        QTreeView *list = panel().serverFolders();
        const int row = panel().serverFolderModel().rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        const QModelIndex index = panel().serverFolderModel().index(row, 0);
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    void selectFolderRow(const QString &name)
    {
        const int row = panel().serverFolderModel().rowOf(name);
        ASSERT_GE(row, 0);
        panel().serverFolders()->clearSelection();
        panel().serverFolders()->selectionModel()->select(panel().serverFolderModel().index(row, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    void pressF5In(QWidget *widget)
    {
        giveFocus(widget);
        QApplication::processEvents();
        QTest::keyClick(widget, Qt::Key_F5);
    }
};

} // namespace loftwing::test
