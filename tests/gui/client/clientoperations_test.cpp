// The commands of the client mode that change things, against pyftpdlib: renaming in place in
// the three lists, deleting server files and whole folders after the question, new server
// folders, permissions, typed commands, the raw listing, local deletions into the trash and the
// comparison of the two folders by name.
#include "clientmodefixture.h"

#include "gui/client/clientoperationscontroller.h"
#include "gui/client/permissionsdialog.h"
#include "gui/editor/editorwindow.h"

#include <Qsci/qsciscintilla.h>

#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

using namespace loftwing;
using namespace loftwing::test;

namespace {

// Runs act on the next modal dialog of type Dialog as soon as it is shown.
template<typename Dialog>
void whenShown(std::function<void(Dialog *)> act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            poll->stop();
            act(dialog);
        }
    });
    poll->start(10);
}

void answerInput(const QString &text)
{
    whenShown<QInputDialog>([text](QInputDialog *dialog) {
        dialog->setTextValue(text);
        dialog->accept();
    });
}

QFileDevice::Permissions modeOf(const QString &path)
{
    return QFile(path).permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

class ClientOperationsTest : public ClientModeTest
{
protected:
    void SetUp() override
    {
        ClientModeTest::SetUp();
        if (IsSkipped())
            return;
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        enter();
    }
    void TearDown() override
    {
        ClientModeTest::TearDown();
        qunsetenv("XDG_DATA_HOME");
    }

    bool run(const char *action) { return m_window->actions().execute(QLatin1String(action)); }

    void selectRows(QTreeView *view, const QStringList &names)
    {
        view->clearSelection();
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            if (names.contains(view->model()->index(row, 0).data(Qt::EditRole).toString()))
                view->selectionModel()->select(view->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        ASSERT_EQ(view->selectionModel()->selectedRows().size(), names.size());
    }

    // Edits the name of the row in place as a user does: F2, the new name, Return.
    void renameInPlace(QTreeView *view, const QString &name, const QString &newName)
    {
        selectRows(view, {name});
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        view->setCurrentIndex(rows.first());
        giveFocus(view);
        QTest::keyClick(view, Qt::Key_F2);
        auto *editor = view->findChild<QLineEdit *>();
        ASSERT_TRUE(editor) << "F2 starts editing";
        editor->selectAll();
        QTest::keyClicks(editor, newName);
        QTest::keyClick(editor, Qt::Key_Return);
        // The rename runs once the editor closed (a queued call); then the closed editor goes, so
        // that the next edit finds its own.
        QApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([view] { return !view->findChild<QLineEdit *>(); }));
    }

    QTemporaryDir m_data;
};

TEST_F(ClientOperationsTest, NamesAreEditedInPlaceInAllThreeLists)
{
    writeFile(serverPath("www/bilder/x.gif"), "x");
    struct Case
    {
        const char *what;
        QTreeView *view;
        QString name;
        QString newName;
        QString before; // the path on disk
        QString after;
        bool renamed;
    };
    const QString server = m_server.rootFolder() + QStringLiteral("/www/");
    const QString local = m_site.path() + u'/';
    const Case cases[] = {
        {"server file", panel().serverFiles(), "index.htm", "start.htm", server + "index.htm", server + "start.htm", true},
        {"server folder", panel().serverFolders(), "bilder", "Bilder 2", server + "bilder/x.gif",
         server + "Bilder 2/x.gif", true},
        {"local file", panel().localFiles(), "kontakt.htm", "Kontakt Ü.htm", local + "kontakt.htm",
         local + "Kontakt Ü.htm", true},
        {"a name with a slash is refused", panel().serverFiles(), "start.htm", "../weg.htm", server + "start.htm",
         m_server.rootFolder() + "/weg.htm", false},
        {"a local file is never renamed over another", panel().localFiles(), "index.htm", "Kontakt Ü.htm",
         local + "index.htm", local + "Kontakt Ü.htm", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_presenter.clear();
        renameInPlace(c.view, c.name, c.newName);
        // A rename waits for a reload that runs, and a refusal is told.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return (c.renamed ? QFileInfo::exists(c.after) : !m_presenter.texts().isEmpty())
                   && !session().isCommandBusy();
        }));
        EXPECT_EQ(QFileInfo::exists(c.before), !c.renamed);
        if (c.renamed) {
            EXPECT_TRUE(QFileInfo::exists(c.after));
        }
        const QStringList shown = namesIn(*c.view->model());
        EXPECT_EQ(shown.contains(c.name), !c.renamed) << shown.join(u',').toStdString();
        EXPECT_TRUE(shown.contains(c.newName) || !c.renamed) << shown.join(u',').toStdString();
        EXPECT_EQ(m_presenter.texts().isEmpty(), c.renamed) << m_presenter.texts().join(u'|').toStdString();
    }
    EXPECT_EQ(contentOf(local + "Kontakt Ü.htm"), "kontakt\n") << "nothing lost";
    EXPECT_FALSE(QFileInfo::exists(m_server.rootFolder() + "/weg.htm"));

    // The "." row is no name of its own: no request, and the row comes back at the next reload.
    const qsizetype renames = log().count(QStringLiteral("> RNFR"));
    renameInPlace(panel().serverFolders(), QStringLiteral("."), QStringLiteral("anders"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return panel().serverFolderModel().rowOf(QStringLiteral(".")) >= 0; }));
    EXPECT_EQ(log().count(QStringLiteral("> RNFR")), renames);
}

TEST_F(ClientOperationsTest, ServerDeletionsAskFirstAndFoldersGoWithEverythingBelow)
{
    writeFile(serverPath("www/alt.htm"), "alt");
    m_window->client().reloadServer();

    // No to the question keeps everything.
    selectRows(panel().serverFolders(), {"bilder"});
    m_presenter.answerNext(MessageResult::No);
    ASSERT_TRUE(run("deleteServerFolders"));
    EXPECT_TRUE(QFileInfo::exists(serverPath("www/bilder/tief/b.txt")));

    selectRows(panel().serverFolders(), {"bilder"});
    m_presenter.answerNext(MessageResult::Yes);
    ASSERT_TRUE(run("deleteServerFolders"));
    EXPECT_FALSE(QFileInfo::exists(serverPath("www/bilder"))) << log().toStdString();
    EXPECT_EQ(namesIn(panel().serverFolderModel()), (QStringList{".", ".."}));
    EXPECT_EQ(session().serverFolder(), QStringLiteral("/www"));

    selectRows(panel().serverFiles(), {"alt.htm"});
    m_presenter.clear();
    m_presenter.answerNext(MessageResult::Yes);
    ASSERT_TRUE(run("deleteRemote"));
    EXPECT_EQ(m_presenter.texts(), QStringList{"Sollen die Dateien auf dem Server wirklich gelöscht werden ?\n\nalt.htm"})
        << "the question names the files";
    EXPECT_FALSE(QFileInfo::exists(serverPath("www/alt.htm")));
    EXPECT_EQ(namesIn(panel().serverFileModel()), QStringList{"index.htm"});

    // Without a folder row the hint; with "." the folder shown goes and its parent is shown.
    panel().serverFolders()->clearSelection();
    m_presenter.clear();
    ASSERT_TRUE(run("deleteServerFolders"));
    EXPECT_TRUE(m_presenter.texts().value(0).startsWith(QStringLiteral("Für diese Aktion muss ein Ordner markiert sein!")));
    selectRows(panel().serverFolders(), {"."});
    m_presenter.answerNext(MessageResult::Yes);
    ASSERT_TRUE(run("deleteServerFolders"));
    EXPECT_FALSE(QFileInfo::exists(serverPath("www")));
    EXPECT_EQ(session().serverFolder(), QStringLiteral("/"));
}

TEST_F(ClientOperationsTest, NewServerFoldersAreCheckedAgainstTheRowsAndTheNameRules)
{
    struct Case
    {
        QString answer;
        QString message; // empty when the folder is made
    };
    const Case cases[] = {
        {"Neu Ordner", ""},
        {"Bilder", ""}, // differs from "bilder" in letter case only
        {"bilder", "Einen Ordner mit diesem Namen gibt es schon."},
        {"index.htm", "Es gibt eine Datei mit diesem Namen!"},
        {"a/b", "Ein Name darf weder \"/\" noch \"\\\" enthalten."},
        {"..", "Die Namen \".\" und \"..\" können nicht vergeben werden."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        m_presenter.clear();
        answerInput(c.answer);
        ASSERT_TRUE(run("makeServerFolder"));
        EXPECT_EQ(m_presenter.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (c.message.isEmpty()) {
            EXPECT_TRUE(QFileInfo(m_server.rootFolder() + "/www/" + c.answer).isDir());
            EXPECT_GE(panel().serverFolderModel().rowOf(c.answer), 0);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(m_server.rootFolder() + "/www/a"));
}

TEST_F(ClientOperationsTest, PermissionsAndTypedCommandsReachTheServer)
{
    const QString index = serverPath("www/index.htm");
    selectRows(panel().serverFiles(), {"index.htm"});
    whenShown<PermissionsDialog>([](PermissionsDialog *dialog) {
        auto *octal = dialog->findChild<QLineEdit *>();
        octal->setText(QStringLiteral("600"));
        QTest::keyClick(octal, Qt::Key_Return);
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Attribute ändern"))
                button->click();
        }
    });
    ASSERT_TRUE(run("serverFilePermissions"));
    EXPECT_EQ(modeOf(index), QFileDevice::ReadOwner | QFileDevice::WriteOwner) << log().toStdString();
    EXPECT_EQ(panel().serverFileModel().row(0).attributes, QStringLiteral("rw- --- ---")) << "reloaded";

    answerInput(QStringLiteral("SITE CHMOD 644 index.htm"));
    ASSERT_TRUE(run("serverCommand"));
    EXPECT_EQ(modeOf(index), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                 | QFileDevice::ReadOther);

    m_presenter.clear();
    answerInput(QStringLiteral("STOR index.htm"));
    ASSERT_TRUE(run("serverCommand"));
    EXPECT_EQ(m_presenter.texts().size(), 1);
    EXPECT_FALSE(log().contains(QStringLiteral("> STOR")));

    ASSERT_TRUE(run("serverSystem"));
    EXPECT_TRUE(log().contains(QStringLiteral("> SYST")));
}

TEST_F(ClientOperationsTest, TheRawListingShowsWhatTheServerSentReadOnlyInTheEditor)
{
    QString panel;
    QString type;
    QStringList lines;
    bool readOnly = false;
    whenShown<EditorWindow>([&](EditorWindow *editor) {
        panel = editor->statusText(3);
        type = editor->documentType();
        lines = editor->textArea()->text().split(u'\n');
        readOnly = editor->textArea()->isReadOnly();
        editor->done(QDialog::Accepted);
    });
    ASSERT_TRUE(run("rawServerListing"));
    EXPECT_EQ(panel, QStringLiteral(" Verzeichnis : /www"));
    EXPECT_EQ(type, QStringLiteral("logbuffer"));
    EXPECT_TRUE(readOnly);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Sie sehen hier die original Daten die der Sever für diesen Ordner gesendet hat!"));
    EXPECT_EQ(lines[1], QString(79, u'-'));
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral(" index.htm")));
}

TEST_F(ClientOperationsTest, TheDeleteKeyDeletesTheMarkedFilesOfTheListWithTheFocus)
{
    writeFile(serverPath("www/weg.htm"), "weg");
    m_window->client().reloadServer();
    selectRows(panel().serverFiles(), {"weg.htm"});
    m_presenter.answerNext(MessageResult::Yes);
    giveFocus(panel().serverFiles());
    QTest::keyClick(panel().serverFiles(), Qt::Key_Delete);
    EXPECT_FALSE(QFileInfo::exists(serverPath("www/weg.htm"))) << log().toStdString();

    selectRows(panel().localFiles(), {"kontakt.htm"});
    m_presenter.answerNext(MessageResult::Yes);
    giveFocus(panel().localFiles());
    QTest::keyClick(panel().localFiles(), Qt::Key_Delete);
    EXPECT_TRUE(QFileInfo::exists(m_data.filePath("Trash/files/kontakt.htm")));
    EXPECT_TRUE(QFileInfo::exists(serverPath("www/index.htm"))) << "only the list with the focus";
}

TEST_F(ClientOperationsTest, LocalDeletionsGoToTheTrash)
{
    selectRows(panel().localFiles(), {"kontakt.htm"});
    m_presenter.answerNext(MessageResult::Yes);
    ASSERT_TRUE(run("deleteLocal"));
    EXPECT_FALSE(QFileInfo::exists(m_site.filePath("kontakt.htm")));
    EXPECT_TRUE(QFileInfo::exists(m_data.filePath("Trash/files/kontakt.htm")));
    EXPECT_EQ(namesIn(panel().localFileModel()), (QStringList{".versteckt", "index.htm"}));

    panel().selectLocalFolder(m_site.filePath("bilder"));
    m_presenter.answerNext(MessageResult::Yes);
    ASSERT_TRUE(run("deleteLocalFolder"));
    EXPECT_FALSE(QFileInfo::exists(m_site.filePath("bilder")));
    EXPECT_TRUE(QFileInfo(m_data.filePath("Trash/files/bilder")).isDir());
    EXPECT_EQ(panel().localFolder(), m_site.path());
}

TEST_F(ClientOperationsTest, FolderComparisonOffersWhatEachSideLacks)
{
    writeFile(serverPath("www/NUR-SERVER.gif"), "gif");
    writeFile(serverPath("www/KONTAKT.HTM"), "anders");
    writeFile(m_site.filePath("b.htm"), "bbb");
    m_window->client().reloadServer();
    panel().fillLocalFiles();

    m_presenter.clear();
    m_presenter.answerNext(MessageResult::Yes);
    m_presenter.answerNext(MessageResult::Yes);
    ASSERT_TRUE(run("synchronizeFolders"));
    EXPECT_EQ(m_presenter.texts(),
              (QStringList{"Es müssen 2 Dateien mit 5  b zum Server geschickt werden\nSollen die Daten jetzt gesendet werden ?",
                           "Es müssen 1 Dateien mit 3  b vom Server empfangen werden\nSollen die Daten jetzt empfangen werden ?"}));
    EXPECT_EQ(contentOf(serverPath("www/b.htm")), "bbb");
    EXPECT_EQ(contentOf(serverPath("www/.versteckt")), "x\n") << "a dot-file is a file like any other";
    EXPECT_EQ(contentOf(m_site.filePath("NUR-SERVER.gif")), "gif");
    EXPECT_EQ(contentOf(m_site.filePath("kontakt.htm")), "kontakt\n") << "letter case alone is no difference";

    m_presenter.clear();
    ASSERT_TRUE(run("synchronizeFolders"));
    EXPECT_EQ(m_presenter.texts(), QStringList{"Es sind keine Dateien zu übertragen."});
}

} // namespace

namespace {

// A click on a selected row starts editing its name, but not when it is the first click of a
// double click that opens the folder.
TEST_F(ClientOperationsTest, ADoubleClickOpensAFolderWithoutEditingItsName)
{
    selectRows(panel().serverFolders(), {"bilder"});
    openFolder(QStringLiteral("bilder"));
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    EXPECT_EQ(session().serverFolder(), QStringLiteral("/www/bilder"));
    EXPECT_FALSE(panel().serverFolders()->findChild<QLineEdit *>());
}

} // namespace

namespace {

// A server folder fetched into the site: the entries of the files inside it count as downloaded.
TEST_F(ClientOperationsTest, FilesOfADownloadedFolderUpdateTheirListEntries)
{
    FileEntry entry;
    entry.entryName = QStringLiteral("..\\bilder\\tief\\b.txt");
    entry.modifiedText = QStringLiteral("01.01.2020-10:00:00");
    entry.state = EntryState::Changed;
    m_workspace.fileList().append(entry);
    panel().selectLocalFolder(m_site.path());
    selectRows(panel().serverFolders(), {"bilder"});
    giveFocus(panel().serverFolders());
    ASSERT_TRUE(run("clientDownload"));
    EXPECT_EQ(contentOf(m_site.filePath("bilder/tief/b.txt")), "tief unten\n");
    const FileEntry &fetched = m_workspace.fileList().at(m_workspace.fileList().find(entry.entryName));
    EXPECT_EQ(fetched.transferText.mid(10, 1), QStringLiteral("*")) << fetched.transferText.toStdString();
    EXPECT_EQ(fetched.sizeText, QStringLiteral("11"));
}

} // namespace

namespace {

TEST_F(ClientOperationsTest, LetterCaseChangesRenameOnlyWhatChanges)
{
    writeFile(serverPath("www/Groß.HTM"), "g");
    m_window->client().reloadServer();
    selectRows(panel().serverFiles(), {"index.htm", QStringLiteral("Groß.HTM")});
    const qsizetype renames = log().count(QStringLiteral("> RNFR"));
    ASSERT_TRUE(run("serverNamesLowerCase"));
    EXPECT_TRUE(QFileInfo::exists(serverPath("www/groß.htm")));
    EXPECT_EQ(log().count(QStringLiteral("> RNFR")), renames + 1) << "index.htm is lower case already";
    EXPECT_TRUE(namesIn(panel().serverFileModel()).contains(QStringLiteral("groß.htm")));
    EXPECT_TRUE(panel().serverFiles()->selectionModel()->selectedRows().isEmpty());
}

} // namespace
