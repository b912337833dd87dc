/*
 * Checks the key-list dialog built from a given set of actions and the info box's labels, reading
 * widgets the dialogs expose or that are found by object name.
 */
#include "gui/tools/hotkeysdialog.h"
#include "gui/tools/infobox.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

TEST(HotKeysDialog, ListsEachActionOnceWithTheFixedKeysSortedByKey)
{
    QWidget window;
    auto *upload = new QAction(QStringLiteral("Datei-&Upload"), &window);
    upload->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    // The status tip holds a short and a long part split by a bar; the hint label is expected to
    // show only the part after it.
    upload->setStatusTip(QStringLiteral("Senden|Geänderte Dateien zum Server senden"));
    auto *noKey = new QAction(QStringLiteral("Ohne Taste"), &window);
    QMenu menu(&window);
    QToolBar bar(&window);
    menu.addAction(upload);
    bar.addAction(upload); // the same action in two places
    auto *stop = new QAction(QStringLiteral("Stop"), &window);
    stop->setShortcut(QKeySequence(QStringLiteral("Alt+X")));

    // upload appears twice and noKey has no shortcut, so the four expected rows show that
    // duplicates are dropped, keyless actions are left out, the fixed Ctrl+A and F1 rows are
    // added, the ampersand is removed from the caption and the rows are ordered by key text.
    HotKeysDialog dialog({upload, noKey, stop, upload}, nullptr);
    QStringList rows;
    for (int row = 0; row < dialog.keyList()->topLevelItemCount(); ++row)
        rows.append(dialog.keyList()->topLevelItem(row)->text(0) + QLatin1Char('=') +
                    dialog.keyList()->topLevelItem(row)->text(1));
    EXPECT_EQ(rows, (QStringList{"Alt+X=Stop", "Ctrl+A=Alle Einträge einer Liste markieren", "Ctrl+S=Datei-Upload",
                                 "F1=Hilfe zum Programm"}));
    EXPECT_EQ(dialog.keyList()->currentItem(), dialog.keyList()->topLevelItem(0));
    // Row 2 is the Ctrl+S upload action, so selecting it fills the label with its long hint.
    dialog.keyList()->setCurrentItem(dialog.keyList()->topLevelItem(2));
    EXPECT_EQ(dialog.hintLabel()->text(), QStringLiteral("Geänderte Dateien zum Server senden")) << "the long hint";
}

TEST(InfoBox, ShowsTheVersionAndTheWebSiteOnlyWhenOneIsSet)
{
    // Without a web address, no label may mention Webseite.
    auto *withoutSite = new InfoBox(QStringLiteral("2.0.0"), QString());
    EXPECT_EQ(withoutSite->findChild<QLabel *>(QStringLiteral("version"))->text(), QStringLiteral("Version : 2.0.0"));
    for (const QLabel *label : withoutSite->findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("Webseite")));
    delete withoutSite;
    // With an address, some label must carry it as an href link.
    InfoBox withSite(QStringLiteral("2.0.0"), QStringLiteral("https://example.org"));
    bool linked = false;
    for (const QLabel *label : withSite.findChildren<QLabel *>())
        linked = linked || label->text().contains(QStringLiteral("href=\"https://example.org\""));
    EXPECT_TRUE(linked);
    EXPECT_EQ(withSite.size(), QSize(378, 202)) << "the panel alone, the desktop stays visible around it";
}

} // namespace
