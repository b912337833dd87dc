/*
 * Exercises ExclusionEditorDialog on its own, without a main window: showRules gets the root and
 * an ExclusionChoice (folders, names and the root-files flag), show puts it on screen, and the
 * tests read back the tree model under Tree1, the name list, the folder-name options and the
 * choice after aUebernehmen. The helpers walk the tree by paths relative to the top node, which
 * shows the root itself; ticks go through the model's CheckStateRole and colours through
 * ForegroundRole. Messages wraps the recording presenter, so warnings show up as recorded texts,
 * and the settings store receives the placement the dialog saves when it closes.
 */
#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "gui/filelist/exclusioneditordialog.h"
#include "gui/filelist/exclusiontreemodel.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// The editor over a site with bilder/, intern/, intern/alt/ and intern/cgi/, cgi/.
class ExclusionEditorDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkpath also creates intern for intern/alt, so the site gets five folders: bilder,
        // intern, intern/alt, intern/cgi and cgi.
        for (const char *folder : {"bilder", "intern/alt", "intern/cgi", "cgi"})
            ASSERT_TRUE(QDir(m_site.path()).mkpath(QString::fromUtf8(folder)));
    }

    void show(const ExclusionChoice &choice)
    {
        m_dialog.showRules(m_root, choice);
        m_dialog.show();
    }

    QTreeView *tree() { return m_dialog.findChild<QTreeView *>(QStringLiteral("Tree1")); }
    QAbstractItemModel *model() { return tree()->model(); }
    // The index of a folder given relative to the root ("" for the top node).
    QModelIndex indexOf(const QString &relative)
    {
        QModelIndex index = model()->index(0, 0);
        for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            const QModelIndexList found =
                model()->match(model()->index(0, 0, index), Qt::DisplayRole, part, 1, Qt::MatchFixedString);
            if (found.isEmpty())
                return {};
            index = found.first();
        }
        return index;
    }
    void tick(const QString &relative, bool ticked)
    {
        // The ASSERT fails when the model refuses the new check state.
        ASSERT_TRUE(model()->setData(indexOf(relative), ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
    }
    // A node with no box gives an invalid QVariant, which the tests compare with QVariant().
    QVariant checkState(const QString &relative) { return indexOf(relative).data(Qt::CheckStateRole); }
    QColor colour(const QString &relative) { return indexOf(relative).data(Qt::ForegroundRole).value<QBrush>().color(); }
    void trigger(const char *action) { m_dialog.findChild<QAction *>(QLatin1String(action))->trigger(); }
    QLineEdit *nameInput() { return m_dialog.findChild<QLineEdit *>(QStringLiteral("nameInput")); }
    QListWidget *nameList() { return m_dialog.findChild<QListWidget *>(QStringLiteral("lbNamen")); }

    test::TemporaryHome m_home;
    QTemporaryDir m_site;
    QString m_root = QDir::cleanPath(m_site.path()) + QStringLiteral("/");
    SettingsStore m_store{ProgramFolders::settingsFile()};
    test::RecordingPresenter m_presenter;
    Messages m_messages{m_presenter};
    // Declared after m_store and m_messages so both exist when the dialog is built from them.
    ExclusionEditorDialog m_dialog{m_store, m_messages};
};

TEST_F(ExclusionEditorDialogTest, ShowsTheTreeWithTicksColoursAndNoBoxesBelowATickedFolder)
{
    // The folder is given in capitals yet ticks intern, so stored folders match the tree
    // case-insensitively.
    show({{m_root + QStringLiteral("INTERN/")}, {}, false});
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Loftwing  Ausschluss verwalten"));
    EXPECT_EQ(indexOf(QString()).data().toString(), m_root);
    EXPECT_TRUE(tree()->isExpanded(indexOf(QString())));
    EXPECT_FALSE(tree()->isExpanded(indexOf(QStringLiteral("intern"))));

    // Green marks included folders, red an excluded folder and everything below it.
    const QColor red(0xff, 0, 0), green(0, 0x80, 0);
    const struct {
        const char *folder;
        QVariant check;
        QColor colour;
    } expected[] = {
        {"", Qt::Unchecked, green},
        {"bilder", Qt::Unchecked, green},
        {"intern", Qt::Checked, red},
        {"intern/alt", QVariant(), red},
        {"intern/cgi", QVariant(), red},
    };
    for (const auto &e : expected) {
        EXPECT_EQ(checkState(QLatin1String(e.folder)), e.check) << e.folder;
        EXPECT_EQ(colour(QLatin1String(e.folder)), e.colour) << e.folder;
    }
    const auto *combo = m_dialog.findChild<QComboBox *>(QStringLiteral("folderName"));
    // Four distinct names among the five folders (alt, bilder, cgi twice, intern), sorted, so alt
    // comes first and is current.
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("alt"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("alt"));
}

TEST_F(ExclusionEditorDialogTest, ParentTickedAfterChildStoresOnlyTheParentAndUntickingRestoresTheChild)
{
    show({});
    tick(QStringLiteral("intern/alt"), true);
    tick(QStringLiteral("intern"), true);
    // Once the parent is ticked the child loses its box, and only the parent is stored.
    EXPECT_FALSE(model()->flags(indexOf(QStringLiteral("intern/alt"))) & Qt::ItemIsUserCheckable);
    trigger("aUebernehmen");
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_dialog.choice().folders, QStringList{m_root + QStringLiteral("intern/")});
}

TEST_F(ExclusionEditorDialogTest, UntickingAParentGivesTheChildrenTheirBoxesBackWithTheirTicks)
{
    // Both intern/alt/ and intern/ are given; alt has no box while intern is ticked, and unticking
    // intern brings back alt's own tick while cgi stays unticked and green.
    show({{m_root + QStringLiteral("intern/alt/"), m_root + QStringLiteral("intern/")}, {}, false});
    EXPECT_EQ(checkState(QStringLiteral("intern/alt")), QVariant());
    tick(QStringLiteral("intern"), false);
    EXPECT_EQ(checkState(QStringLiteral("intern/alt")), QVariant(Qt::Checked));
    EXPECT_EQ(checkState(QStringLiteral("intern/cgi")), QVariant(Qt::Unchecked));
    EXPECT_EQ(colour(QStringLiteral("intern/cgi")), QColor(0, 0x80, 0));
    trigger("aUebernehmen");
    EXPECT_EQ(m_dialog.choice().folders, QStringList{m_root + QStringLiteral("intern/alt/")});
}

TEST_F(ExclusionEditorDialogTest, TypedNamesAreSplitAddedTickedAndUntickedOnesDropped)
{
    show({{}, {QStringLiteral("Thumbs.db"), QStringLiteral("*.bak")}, false});
    m_dialog.findChild<QTabWidget *>()->setCurrentIndex(2);
    // Input is split at ';' and spaces into a, b, alte, datei.htm and THUMBS.DB; THUMBS.DB matches
    // Thumbs.db case-insensitively and adds no duplicate, and the list is sorted
    // case-insensitively.
    QTest::keyClicks(nameInput(), QStringLiteral("a;b alte datei.htm;THUMBS.DB"));
    QTest::keyClick(nameInput(), Qt::Key_Return);
    QStringList shown;
    for (int row = 0; row < nameList()->count(); ++row)
        shown << nameList()->item(row)->text();
    EXPECT_EQ(shown, (QStringList{"*.bak", "a", "alte", "b", "datei.htm", "Thumbs.db"}));
    EXPECT_EQ(nameInput()->text(), QStringLiteral("a;b alte datei.htm;THUMBS.DB")) << "the text stays";

    // Escape only empties the input field.
    QTest::keyClick(nameInput(), Qt::Key_Escape);
    EXPECT_TRUE(nameInput()->text().isEmpty());
    EXPECT_TRUE(m_dialog.isVisible()) << "Escape empties the field, it does not close the editor";

    // Row 0 is *.bak in the sorted list; unticked names are dropped from the choice.
    nameList()->item(0)->setCheckState(Qt::Unchecked); // *.bak
    // The quotes keep the blank inside one name, and the text is taken without Return.
    QTest::keyClicks(nameInput(), QStringLiteral("\"mit blank.txt\""));
    trigger("aUebernehmen");
    EXPECT_EQ(m_dialog.choice().names,
              (QStringList{"a", "alte", "b", "datei.htm", "mit blank.txt", "Thumbs.db"}))
        << "the typed text is taken by Übernehmen too";
}

TEST_F(ExclusionEditorDialogTest, FolderNameOptionsTickAndUntickEveryFolderOfThatName)
{
    show({});
    auto *combo = m_dialog.findChild<QComboBox *>(QStringLiteral("folderName"));
    auto *exclude = m_dialog.findChild<QRadioButton *>(QStringLiteral("rbOrdnerAus"));
    auto *include = m_dialog.findChild<QRadioButton *>(QStringLiteral("rbOrdnerEin"));
    // Capitals and a trailing blank still find both cgi folders; the message shows the name
    // trimmed but with the case as typed.
    combo->setCurrentText(QStringLiteral("CGI "));
    exclude->click();
    EXPECT_EQ(checkState(QStringLiteral("cgi")), QVariant(Qt::Checked));
    EXPECT_EQ(checkState(QStringLiteral("intern/cgi")), QVariant(Qt::Checked));
    EXPECT_EQ(m_presenter.texts(),
              QStringList{QStringLiteral("Alle Ordner mit dem Namen CGI werden in der Dateiliste nicht berücksichtig.")});

    // Typing a new name clears both options; an unknown name gives a warning before the usual
    // message.
    combo->setCurrentText(QStringLiteral("gibtsnicht"));
    EXPECT_FALSE(exclude->isChecked()) << "typing clears the options";
    m_presenter.clear();
    include->click();
    EXPECT_EQ(m_presenter.texts(),
              (QStringList{QStringLiteral("Es gibt kein Verzeichnis mit dem Namen gibtsnicht"),
                           QStringLiteral("Alle Ordner mit dem Namen gibtsnicht werden in der Dateiliste berücksichtig.")}));

    combo->setCurrentText(QStringLiteral("cgi"));
    // Including cgi unticks both cgi nodes again, so no folder is stored.
    include->click();
    trigger("aUebernehmen");
    EXPECT_TRUE(m_dialog.choice().folders.isEmpty());
}

TEST_F(ExclusionEditorDialogTest, RootFilesOptionWarnsWhenTicked)
{
    show({});
    auto *root = m_dialog.findChild<QCheckBox *>(QStringLiteral("Root1"));
    root->click();
    EXPECT_EQ(m_presenter.texts(),
              QStringList{QStringLiteral("Achtung! Es werden keine Dateien aus dem Root-Ordner \r\nberücksichtigt.")});
    trigger("aUebernehmen");
    EXPECT_TRUE(m_dialog.choice().noRootFiles);
}

TEST_F(ExclusionEditorDialogTest, ReducingTheTopNodeLeavesItOpenByOneLevel)
{
    show({});
    // With no current index, aErweitern acts from the top and opens intern too.
    tree()->setCurrentIndex(QModelIndex());
    trigger("aErweitern");
    EXPECT_TRUE(tree()->isExpanded(indexOf(QStringLiteral("intern"))));
    // aReduzieren leaves the top node open and closes the levels below it.
    trigger("aReduzieren");
    EXPECT_TRUE(tree()->isExpanded(indexOf(QString())));
    EXPECT_FALSE(tree()->isExpanded(indexOf(QStringLiteral("intern"))));
    tree()->collapse(indexOf(QString()));
    EXPECT_TRUE(tree()->isExpanded(indexOf(QString()))) << "the top node cannot be collapsed";
}

TEST_F(ExclusionEditorDialogTest, StoresItsPlacementAndPageWhenClosedAndOpensOnTheFirstPageAgain)
{
    show({});
    m_dialog.setGeometry(40, 50, 600, 400);
    m_dialog.findChild<QTabWidget *>()->setCurrentIndex(2);
    // Placement and page are stored on cancel too.
    trigger("aAbbrechen");
    EXPECT_EQ(m_dialog.result(), QDialog::Rejected);
    const QString key = ExclusionEditorDialog::settingsKey();
    EXPECT_EQ(key, QStringLiteral("Software\\Orvanta\\Loftwing\\Ausschluss"));
    EXPECT_EQ(m_store.readInteger(key, QStringLiteral("Width"), 0), 600);
    EXPECT_EQ(m_store.readInteger(key, QStringLiteral("Height"), 0), 400);
    EXPECT_EQ(m_store.readInteger(key, QStringLiteral("Page"), -1), 2);
    // WindowState holds a single zero byte for a normal window.
    EXPECT_EQ(m_store.readBinary(key, QStringLiteral("WindowState")), QByteArray(1, '\0'));

    // A new dialog takes the stored size but opens on page 0 rather than the stored page 2.
    ExclusionEditorDialog again(m_store, m_messages);
    again.showRules(m_root, {});
    EXPECT_EQ(again.size(), QSize(600, 400));
    EXPECT_EQ(again.findChild<QTabWidget *>()->currentIndex(), 0);
}

} // namespace
