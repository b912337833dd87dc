// The client mode asks before a transfer writes over a different file of the same name: each
// answer of a download dragged onto the local files, and an upload over a server file.
#include "core/client/overwritequestion.h"
#include "gui/client/clientmodefixture.h"

#include <QRegularExpression>

namespace loftwing::test {

namespace {

// Sets the modification time that the overwrite question compares to tell which side is newer. A
// failed ASSERT here ends only this helper, not the calling test.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// The file a question names: "Die Datei NAME gibt es schon ...".
QString askedName(const QString &question)
{
    // The capture stops at the first space, so a name containing spaces would come back cut off.
    // With no match, captured returns an empty string.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Die Datei (\\S+) gibt es schon")).match(question);
    return match.captured(1);
}

// Clears the folder selection so that only files are dragged, then focuses the file pane.
void selectAllServerFiles(ClientPanel &panel)
{
    panel.serverFolders()->clearSelection();
    panel.serverFiles()->selectAll();
    giveFocus(panel.serverFiles());
}

TEST_F(ClientModeTest, ADragOverNewerLocalFilesAsksForEachAndAnAllAnswerHoldsForTheRest)
{
    // This has to match what the server's www/index.htm already holds; this test writes only
    // kontakt.htm on the server.
    const QByteArray serverIndex("<html>neu</html>\n");
    const QByteArray serverContact("kontakt vom Server\n");
    writeFile(serverPath("www/kontakt.htm"), serverContact);
    const QMap<QString, QByteArray> serverContent{{QStringLiteral("index.htm"), serverIndex},
                                                  {QStringLiteral("kontakt.htm"), serverContact}};
    const QMap<QString, QByteArray> localContent{{QStringLiteral("index.htm"), "<html>alt</html>\n"},
                                                 {QStringLiteral("kontakt.htm"), "kontakt\n"}};
    // Opens the client mode before any transfer is started.
    enter();

    struct Case
    {
        const char *what;
        QList<ReplaceAnswer> answers; // in the order the questions come
        int questions;
    };
    // Two single answers need one question per file. An "Alle" answer settles the other file too,
    // so only one question comes.
    const Case cases[] = {
        {"Ersetzen, then Überspringen", {ReplaceAnswer::Replace, ReplaceAnswer::Skip}, 2},
        {"Überspringen, then Ersetzen", {ReplaceAnswer::Skip, ReplaceAnswer::Replace}, 2},
        {"Alle ersetzen", {ReplaceAnswer::ReplaceAll}, 1},
        {"Alle überspringen", {ReplaceAnswer::SkipAll}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Local work, an hour newer than the server's files.
        for (auto file = localContent.cbegin(); file != localContent.cend(); ++file) {
            writeFile(m_site.filePath(file.key()), file.value());
            setModified(m_site.filePath(file.key()), QDateTime::currentDateTime().addSecs(3600));
        }
        // Drops the questions of the previous case and queues this case's answers in the order the
        // questions will come.
        m_presenter.clear();
        for (ReplaceAnswer answer : c.answers)
            m_presenter.answerNext(int(answer));
        selectAllServerFiles(panel());
        ASSERT_TRUE(m_window->client().dropOn(panel().localFiles(), panel().serverFiles(), QPoint(5, 5), true));

        ASSERT_EQ(m_presenter.shown().size(), c.questions) << m_presenter.texts().join(u'\n').toStdString();
        // The answer Return would give is Skip, because the local copy is newer.
        EXPECT_EQ(m_presenter.enterAnswers().first(), int(ReplaceAnswer::Skip)) << "the local file is newer";
        // Each asked file as its answer says; an "Alle" answer decides the files after it.
        QMap<QString, bool> replaced;
        // Maps each asked file name to whether its answer replaces the file.
        for (int question = 0; question < c.questions; ++question) {
            const ReplaceAnswer answer = c.answers.at(question);
            replaced.insert(askedName(m_presenter.texts().at(question)),
                            answer == ReplaceAnswer::Replace || answer == ReplaceAnswer::ReplaceAll);
        }
        // Files that were never asked follow the last answer only when it is ReplaceAll. After
        // SkipAll they keep the local text.
        const bool rest = c.answers.last() == ReplaceAnswer::ReplaceAll;
        for (auto file = localContent.cbegin(); file != localContent.cend(); ++file) {
            // Example "Alle ersetzen": the asked file maps to true; the other file is missing from
            // the map, so rest, which is true, applies and both files get the server's content.
            const bool expectReplaced = replaced.value(file.key(), rest);
            EXPECT_EQ(contentOf(m_site.filePath(file.key())),
                      expectReplaced ? serverContent.value(file.key()) : file.value())
                << file.key().toStdString() << "\n" << log().toStdString();
        }
    }
    // The presenter still holds the last case's texts here, so this checks the reason line of that
    // case's first question.
    EXPECT_TRUE(m_presenter.texts().first().contains(QStringLiteral("Die lokale Datei ist neuer.")));
}

TEST_F(ClientModeTest, AnUploadOverADifferentServerFileAsksFirst)
{
    // The local index.htm is older than the server's and says something else.
    setModified(m_site.filePath(QStringLiteral("index.htm")), QDateTime::currentDateTime().addSecs(-7200));
    enter();
    const int row = namesIn(panel().localFileModel()).indexOf(QStringLiteral("index.htm"));
    ASSERT_GE(row, 0);
    // Selects just the index.htm row, focuses the local files and runs the upload action, so both
    // uploads send the same file.
    const auto upload = [&] {
        panel().localFiles()->clearSelection();
        panel().localFiles()->selectionModel()->select(panel().localFileModel().index(row, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        giveFocus(panel().localFiles());
        m_window->actions().execute(QStringLiteral("clientUpload"));
    };

    // One queued Skip: the first upload asks once and must leave the server file unchanged.
    m_presenter.clear();
    m_presenter.answerNext(int(ReplaceAnswer::Skip));
    upload();
    ASSERT_EQ(m_presenter.shown().size(), 1) << m_presenter.texts().join(u'\n').toStdString();
    EXPECT_TRUE(m_presenter.texts().first().startsWith(QStringLiteral("Die Datei index.htm gibt es schon auf dem Server")))
        << m_presenter.texts().first().toStdString();
    EXPECT_TRUE(m_presenter.texts().first().contains(QStringLiteral("Die Datei auf dem Server ist neuer.")));
    // With the server copy newer, Return would skip as well.
    EXPECT_EQ(m_presenter.enterAnswers().first(), int(ReplaceAnswer::Skip));
    EXPECT_EQ(contentOf(serverPath("www/index.htm")), QByteArray("<html>neu</html>\n")) << log().toStdString();

    // The presenter is not cleared, so shown questions build up. This time Replace writes the
    // local text over the server's.
    m_presenter.answerNext(int(ReplaceAnswer::Replace));
    upload();
    EXPECT_EQ(contentOf(serverPath("www/index.htm")), QByteArray("<html>alt</html>\n")) << log().toStdString();
}

} // namespace

} // namespace loftwing::test
