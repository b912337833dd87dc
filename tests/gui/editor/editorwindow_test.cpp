// The editor on the offscreen platform: line endings of saving and sending, what is sent, the
// scheme by extension, the options dialog's ranges and its undo, printing to PDF, failures.
#include "core/base/messages.h"
#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "gui/editor/editoroptionsdialog.h"
#include "gui/editor/editorwindow.h"
#include "gui/editor/findreplacedialog.h"
#include "gui/widgets/defaultfiles.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

using namespace loftwing;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(fehlt)");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

class EditorTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    QTemporaryDir m_files;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    test::RecordingPresenter m_presenter;
    Messages m_messages{m_presenter};

    void SetUp() override
    {
        // The shipped schemes come into the program folder as on the program's first start.
        installDefaultFiles(ProgramFolders::programFolder());
    }

    QString file(const char *name, const QByteArray &content)
    {
        const QString path = m_files.filePath(QLatin1String(name));
        writeFile(path, content);
        return path;
    }

    static void type(EditorWindow &editor, const QString &text)
    {
        editor.textArea()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        editor.textArea()->insert(text);
    }
};

} // namespace

TEST_F(EditorTest, UnixSaveThenSendUseLfAndSaveWritesCrLfAgain)
{
    const QString path = file("index.htm", "<html>\r\n</html>\r\n");
    EditorWindow editor(m_store, m_messages);
    ASSERT_TRUE(editor.loadFile(QStringLiteral("/www/index.htm"), path));
    QList<QByteArray> sent;
    QList<TransferMode> modes;
    editor.setServerUpload(
        [&](const QString &local, const QString &server) {
            EXPECT_EQ(server, QStringLiteral("/www/index.htm"));
            sent.append(contentOf(local));
            return true;
        },
        [&](TransferMode mode) { modes.append(mode); });

    type(editor, QStringLiteral("<p>neu</p>"));
    ASSERT_TRUE(editor.saveUnix());
    EXPECT_EQ(contentOf(path), "<html>\n</html>\n<p>neu</p>\n");
    EXPECT_EQ(m_presenter.texts().last(), QStringLiteral("Datei wurde lokal gespeichert"));
    EXPECT_FALSE(editor.isModified());

    type(editor, QStringLiteral("x"));
    ASSERT_TRUE(editor.sendWithMode(TransferMode::Binary));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], "<html>\n</html>\n<p>neu</p>x\n");
    EXPECT_EQ(modes, QList<TransferMode>{TransferMode::Binary});
    EXPECT_EQ(m_presenter.texts().last(), QStringLiteral("Die Datei\r\n/www/index.htm\r\nwurde auf an den Server gesendet"));

    type(editor, QStringLiteral("y"));
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(contentOf(path), "<html>\r\n</html>\r\n<p>neu</p>xy\r\n");
}

TEST_F(EditorTest, AnUnmodifiedTextIsNotSentAndAFailedSendStaysModified)
{
    const QString path = file("a.txt", "eins\n");
    EditorWindow editor(m_store, m_messages);
    ASSERT_TRUE(editor.loadFile(QStringLiteral("/a.txt"), path));
    int uploads = 0;
    bool arrives = false;
    editor.setServerUpload([&](const QString &, const QString &) { return ++uploads, arrives; }, {});
    EXPECT_FALSE(editor.sendToServer());
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(m_presenter.texts().last(), QStringLiteral("Die Datei wurde nicht verändert"));

    type(editor, QStringLiteral("zwei"));
    EXPECT_FALSE(editor.sendToServer());
    EXPECT_EQ(uploads, 1);
    EXPECT_TRUE(editor.isModified());
    EXPECT_EQ(m_presenter.texts().last(), QStringLiteral("Die Datei\r\n/a.txt\r\nkonnte nicht gesendet werden!"));
    arrives = true;
    EXPECT_TRUE(editor.sendToServer());
    EXPECT_FALSE(editor.isModified());
}

TEST_F(EditorTest, SendingIsOfferedOnlyForAServerFile)
{
    EditorWindow local(m_store, m_messages);
    const QString path = file("seite.htm", "<p>\n");
    ASSERT_TRUE(local.loadFile(path, path));
    EditorWindow server(m_store, m_messages);
    ASSERT_TRUE(server.loadFile(QStringLiteral("/www/seite.htm"), path));
    server.setServerUpload([](const QString &, const QString &) { return true; }, {});
    for (const char *name : {"send", "sendAuto", "sendBinary", "sendAscii"}) {
        EXPECT_FALSE(local.action(QLatin1String(name))->isEnabled()) << name;
        EXPECT_TRUE(server.action(QLatin1String(name))->isEnabled()) << name;
    }
    EXPECT_EQ(server.action(QStringLiteral("sendAuto"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_TRUE(server.action(QStringLiteral("save"))->shortcut().isEmpty());
    EXPECT_EQ(local.action(QStringLiteral("save"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")))
        << "a local file is saved with Ctrl+S";
    EXPECT_EQ(server.statusText(3), QStringLiteral("/www/seite.htm"));
}

TEST_F(EditorTest, CtrlSSavesALocalFileTheSearchWrapsAndEscCloses)
{
    const QString path = file("seite.htm", "<p>eins</p>\n<p>zwei</p>\n");
    EditorWindow editor(m_store, m_messages);
    ASSERT_TRUE(editor.loadFile(path, path));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QApplication::setActiveWindow(&editor);
    editor.textArea()->setFocus();

    type(editor, QStringLiteral("<p>drei</p>"));
    QTest::keyClick(editor.textArea(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(contentOf(path), "<p>eins</p>\r\n<p>zwei</p>\r\n<p>drei</p>\r\n");
    EXPECT_FALSE(editor.isModified());

    // From the end of the text the search starts again at the top.
    editor.action(QStringLiteral("find"))->trigger();
    auto *find = editor.findChild<FindReplaceDialog *>();
    ASSERT_NE(find, nullptr);
    find->findChildren<QLineEdit *>().first()->setText(QStringLiteral("eins"));
    editor.textArea()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    editor.action(QStringLiteral("findNext"))->trigger();
    EXPECT_EQ(editor.textArea()->selectedText(), QStringLiteral("eins"));
    find->hide();

    QApplication::setActiveWindow(&editor);
    editor.textArea()->setFocus();
    QTest::keyClick(editor.textArea(), Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible()) << "Esc closes the editor";
}

TEST_F(EditorTest, TheSchemeFollowsTheExtension)
{
    const std::pair<const char *, const char *> cases[] = {
        {"a.php4", "PHP in HTML"}, {"a.HTM", "html"}, {"a.css", "Cascading Style Sheets, level 1"},
        {"a.vbs", "Visual Basic"}, {"a.txt", ""},     {"liesmich", ""},
    };
    EditorWindow editor(m_store, m_messages);
    for (const auto &[name, scheme] : cases) {
        ASSERT_TRUE(editor.loadFile(QLatin1String(name), file(name, "x\n")));
        EXPECT_EQ(editor.documentType(), QLatin1String(scheme)) << name;
        EXPECT_EQ(bool(editor.textArea()->lexer()), *scheme != '\0') << name;
    }
    editor.setText(QStringLiteral(" Log Buffer"), QStringLiteral("12:00:00 000 Fehler  ! kaputt\n"), QStringLiteral(".FTPLOG"), false);
    EXPECT_EQ(editor.documentType(), QStringLiteral("logbuffer"));
    EXPECT_FALSE(editor.isModified());
}

TEST_F(EditorTest, TheOwnHighlighterColoursReservedWordsStringsAndComments)
{
    EditorWindow editor(m_store, m_messages);
    ASSERT_TRUE(editor.loadFile(QStringLiteral("a.vbs"), file("a.vbs", "dim x ' Kommentar\nx = \"if\"\n")));
    QsciScintilla &text = *editor.textArea();
    text.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    const auto styleAt = [&text](int position) { return int(text.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position)); };
    EXPECT_EQ(styleAt(0), 1) << "dim: a reserved word in any letter case";
    EXPECT_EQ(styleAt(4), 0) << "x";
    EXPECT_EQ(styleAt(8), 2) << "the comment";
    EXPECT_EQ(styleAt(24), 3) << "if inside a string";

    editor.setText(QStringLiteral(" Log Buffer"), QStringLiteral("12:00:00 000 Fehler  ! siehe http://example.org/a\n"),
                   QStringLiteral(".FTPLOG"), false);
    text.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    EXPECT_EQ(styleAt(3), 5) << "the time stamp";
    EXPECT_EQ(styleAt(13), 1) << "the label, a reserved word of the log";
    EXPECT_EQ(text.lexer()->color(1), QColor(Qt::red));
    EXPECT_EQ(styleAt(30), 6) << "the web address";
}

TEST_F(EditorTest, ExportsKeepTheHighlightingAndReplaceAllChangesEveryPlace)
{
    EditorWindow editor(m_store, m_messages);
    ASSERT_TRUE(editor.loadFile(QStringLiteral("seite.htm"), file("seite.htm", "<p>Preis: 5 & 5</p>\n<p>Preis</p>\n")));
    const QString html = m_files.filePath(QStringLiteral("seite.html"));
    const QString rtf = m_files.filePath(QStringLiteral("seite.rtf"));
    ASSERT_TRUE(editor.exportHtml(html));
    ASSERT_TRUE(editor.exportRtf(rtf));
    const QByteArray page = contentOf(html);
    EXPECT_TRUE(page.contains("&lt;p&gt;")) << page.constData();
    EXPECT_TRUE(page.contains("&amp;") && !page.contains(" & ")) << page.constData();
    EXPECT_TRUE(page.contains("color: #0000ff")) << "the tags in the blue of reserved words";
    EXPECT_TRUE(contentOf(rtf).contains("\\blue255")) << contentOf(rtf).constData();

    editor.action(QStringLiteral("replace"))->trigger();
    auto *find = editor.findChild<FindReplaceDialog *>();
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(find->isVisible());
    const QList<QLineEdit *> fields = find->findChildren<QLineEdit *>();
    ASSERT_EQ(fields.size(), 2);
    fields[0]->setText(QStringLiteral("Preis"));
    fields[1]->setText(QStringLiteral("Kosten"));
    emit find->replaceAllRequested();
    EXPECT_EQ(editor.textArea()->text(), QStringLiteral("<p>Kosten: 5 & 5</p>\n<p>Kosten</p>\n"));
    EXPECT_EQ(m_presenter.texts().last(), QStringLiteral("2 Stelle(n) ersetzt."));
}

TEST_F(EditorTest, OptionFieldsKeepTheirRangesAndCancelRestoresTheSavedSettings)
{
    EditorWindow editor(m_store, m_messages);
    EditorSettings before = editor.settings();
    before.gutterWidth = 40;
    editor.applySettings(before);

    bool checked = false;
    QTimer::singleShot(0, &editor, [&] {
        auto *dialog = editor.findChild<EditorOptionsDialog *>();
        ASSERT_NE(dialog, nullptr);
        dialog->show();
        const struct
        {
            const char *field;
            const char *typed;
            const char *after;
        } cases[] = {
            {"marginColumn", "0", "80"}, {"marginColumn", "2000", "80"}, {"marginColumn", "1x20", "120"},
            {"blockIndent", "17", "2"},  {"gutterWidth", "101", "32"},  {"spacesInTab", "0", "1"},
            {"tabStops", "5;9", "59"},   {"tabStops", "5,9", "5,9"},
        };
        for (const auto &c : cases) {
            QLineEdit *field = dialog->field(QLatin1String(c.field));
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QLatin1String(c.typed));
            emit field->editingFinished();
            EXPECT_EQ(field->text(), QLatin1String(c.after)) << c.field << " " << c.typed;
        }
        QLineEdit *gutter = dialog->field(QStringLiteral("gutterWidth"));
        gutter->selectAll();
        QTest::keyClicks(gutter, QStringLiteral("77"));
        EXPECT_EQ(editor.settings().gutterWidth, 77) << "a change shows at once";
        EXPECT_EQ(editor.textArea()->marginWidth(1), 77);
        dialog->box(QStringLiteral("Zeilenumbruch"))->setChecked(false);
        EXPECT_FALSE(dialog->box(QStringLiteral("Zeilenumbruch am rechten Rand"))->isEnabled());
        checked = true;
        dialog->reject();
    });
    editor.openOptions();
    ASSERT_TRUE(checked);
    EXPECT_EQ(editor.settings().gutterWidth, 40) << "the width saved when the dialog opened";
    EXPECT_EQ(editor.textArea()->marginWidth(1), 40);
    EXPECT_EQ(EditorSettings::load(m_store).gutterWidth, 40);
}

TEST_F(EditorTest, APrintToPdfHoldsTheText)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EditorWindow editor(m_store, m_messages);
    editor.setText(QStringLiteral("liste"), QStringLiteral("Erste Zeile\nZweite Zeile mit Wanderfalke\n"), QString(), true);
    const QString pdf = m_files.filePath(QStringLiteral("druck.pdf"));
    ASSERT_TRUE(editor.printTo(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(text.readAllStandardOutput().contains("Zweite Zeile mit Wanderfalke"));
}

TEST_F(EditorTest, FailuresAreToldAndLoseNothing)
{
    EditorWindow editor(m_store, m_messages);
    EXPECT_FALSE(editor.loadFile(QStringLiteral("fehlt"), m_files.filePath(QStringLiteral("fehlt.txt"))));
    EXPECT_TRUE(m_presenter.texts().last().contains(QStringLiteral("kann nicht gelesen werden")));

    const QString binary = file("bild.dat", QByteArray("GIF89a\0\0\x01", 9));
    m_presenter.answerNext(MessageResult::No);
    EXPECT_FALSE(editor.loadFile(binary, binary)) << "not opened unasked";
    EXPECT_TRUE(m_presenter.texts().last().contains(QStringLiteral("Binärdaten")));

    const QString path = file("text.txt", "eins\n");
    ASSERT_TRUE(editor.loadFile(path, path));
    type(editor, QStringLiteral("zwei"));
    EXPECT_FALSE(editor.saveTo(m_files.path())) << "a folder stands where the file should go";
    EXPECT_TRUE(m_presenter.texts().last().contains(QStringLiteral("konnte nicht gespeichert werden")));
    EXPECT_TRUE(editor.isModified());

    // Closing a modified text asks; "Nein" keeps the window with its text.
    editor.show();
    m_presenter.answerNext(MessageResult::No);
    editor.done(QDialog::Accepted);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(m_presenter.texts().last(),
              QStringLiteral("Die Datei wurde verändert aber nicht gespeichert!\n\nSoll der Editor ohne Speichern beendet werden ?"));
    m_presenter.answerNext(MessageResult::Yes);
    editor.done(QDialog::Accepted);
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(EditorTest, ATenMegabyteFileOpensInUnderASecond)
{
    QByteArray line = "<tr><td>Zeile mit etwas Text und einem Umlaut ä</td><td>12345</td></tr>\r\n";
    QByteArray content;
    content.reserve(10 * 1024 * 1024 + line.size());
    while (content.size() < 10 * 1024 * 1024)
        content += line;
    const QString path = file("gross.html", content);
    EditorWindow editor(m_store, m_messages);
    editor.show();
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(editor.loadFile(path, path));
    QApplication::processEvents();
    const qint64 elapsed = timer.elapsed();
    std::cout << "10 MB HTML file opened and shown in " << elapsed << " ms\n";
    EXPECT_LT(elapsed, 1000);
    EXPECT_EQ(editor.textArea()->lines(), content.count('\n') + 1);
}

// A 50 MB session log, highlighted: measured by hand with LOFTWING_LARGE_LOG=1, too big for every run.
TEST_F(EditorTest, AFiftyMegabyteLogOpensAndScrolls)
{
    if (qEnvironmentVariableIsEmpty("LOFTWING_LARGE_LOG"))
        GTEST_SKIP() << "set LOFTWING_LARGE_LOG=1 to measure";
    const QByteArray line = "12:34:56 789 Server  < 226 Transfer complete, siehe http://www.example.org/hilfe\r\n";
    QByteArray content;
    content.reserve(50 * 1024 * 1024 + line.size());
    while (content.size() < 50 * 1024 * 1024)
        content += line;
    const QString path = file("sitzung.ftplog", content);
    content.clear();
    EditorWindow editor(m_store, m_messages);
    editor.show();
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(editor.loadFile(path, path));
    QApplication::processEvents();
    const qint64 opened = timer.restart();
    EXPECT_EQ(editor.documentType(), QStringLiteral("logbuffer"));
    // Paging through the end of the log: each page is coloured when it is shown.
    qint64 slowestPage = 0;
    for (int page = 0; page < 50; ++page) {
        QElapsedTimer pageTimer;
        pageTimer.start();
        editor.textArea()->SendScintilla(QsciScintillaBase::SCI_PAGEDOWN);
        editor.textArea()->repaint();
        slowestPage = qMax(slowestPage, pageTimer.elapsed());
    }
    std::cout << "50 MB log opened and shown in " << opened << " ms, slowest of 50 pages " << slowestPage << " ms\n";
    EXPECT_LT(opened, 5000);
}
