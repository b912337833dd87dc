/*
 * Tests the sound settings dialog on a settings file in a temporary home. The Sounds object's
 * player is replaced by RecordingPlayer, so each played path is recorded instead of heard. The
 * dialog takes its start values from stored settings or, when none are stored, from the sound
 * files present in the home folder, and only its ok button writes them back. Widgets are reached
 * by object name, with each choose and test button found inside the group box of its sound.
 */
#include "core/base/abortflag.h"
#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/tools/sounds.h"
#include "core/tools/soundsettings.h"
#include "gui/tools/sounddialog.h"
#include "support/temporaryhome.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Collects each path passed to play, in call order.
class RecordingPlayer : public SoundPlayer
{
public:
    void play(const QString &file) override { played.append(file); }
    QStringList played;
};

class SoundDialogTest : public testing::Test
{
protected:
    // SetUp runs after all members are built, so the player is handed to m_sounds before any test
    // plays a sound.
    void SetUp() override { m_sounds.setPlayer(&m_player); }

    // Creates an empty file in the home folder; QFile closes it when it goes out of scope.
    void touch(const QString &name)
    {
        QFile file(m_home.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Each group box is named after its check box with Frame appended, e.g.
    // acCheckGroupBoxOkFrame.
    static QWidget *frame(SoundDialog &dialog, const char *group)
    {
        return dialog.findChild<QGroupBox *>(QLatin1String(group) + QLatin1String("Frame"));
    }
    // Searching inside the frame tells apart the two choose buttons and the two test buttons,
    // which share names.
    static QPushButton *button(SoundDialog &dialog, const char *group, const char *name)
    {
        return frame(dialog, group)->findChild<QPushButton *>(QLatin1String(name));
    }
    // This helper and the next dereference the found widget unchecked, so a wrong name crashes the
    // test.
    static QString field(SoundDialog &dialog, const char *name)
    {
        return dialog.findChild<QLineEdit *>(QLatin1String(name))->text();
    }
    static bool ticked(SoundDialog &dialog, const char *name)
    {
        return dialog.findChild<QCheckBox *>(QLatin1String(name))->isChecked();
    }

    // Declaration order is build order: the home must exist before the store opens its settings
    // file, and the abort flag must exist before the Sounds object that takes it.
    test::TemporaryHome m_home;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    AbortFlag m_abortFlag;
    Sounds m_sounds{m_abortFlag};
    RecordingPlayer m_player;
};

TEST_F(SoundDialogTest, ShowsItsTextsAndOffersThePresentFilesWhenNothingIsStored)
{
    touch(QStringLiteral("fehler.wav"));
    touch(QStringLiteral("ok.wav"));
    SoundDialog dialog(m_store, m_sounds);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Klänge abspielen bei Erfolg oder Fehler"));
    EXPECT_EQ(dialog.findChild<QCheckBox *>(QStringLiteral("acCheckGroupBoxError"))->text(),
              QStringLiteral("Spiele diese Klangdatei bei Fehlern"));
    EXPECT_EQ(dialog.findChild<QCheckBox *>(QStringLiteral("acCheckGroupBoxOk"))->text(),
              QStringLiteral("Spiele diese Klangdatei bei Erfolg (Upload, download etc.)"));
    for (const char *group : {"acCheckGroupBoxError", "acCheckGroupBoxOk"}) {
        EXPECT_EQ(button(dialog, group, "choose")->text(), QStringLiteral("Andere Datei wählen"));
        EXPECT_EQ(button(dialog, group, "test")->text(), QStringLiteral("Testen"));
    }
    EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("ok"))->text(), QStringLiteral("ok"));
    EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("cancel"))->text(), QStringLiteral("Abbechen"));
    EXPECT_TRUE(dialog.findChild<QLineEdit *>(QStringLiteral("errorSoundFile"))->isReadOnly());

    EXPECT_EQ(field(dialog, "errorSoundFile"), m_home.file(QStringLiteral("fehler.wav")));
    EXPECT_EQ(field(dialog, "successSoundFile"), m_home.file(QStringLiteral("ok.wav")));
    EXPECT_TRUE(ticked(dialog, "acCheckGroupBoxError"));
    EXPECT_TRUE(ticked(dialog, "acCheckGroupBoxOk"));
}

TEST_F(SoundDialogTest, WithoutStoredSettingsAMissingFileIsNeitherShownNorTicked)
{
    // Only ok.wav exists, so the error group gets no file and stays unticked while the success
    // group is filled and ticked.
    touch(QStringLiteral("ok.wav"));
    SoundDialog dialog(m_store, m_sounds);
    EXPECT_EQ(field(dialog, "errorSoundFile"), QString());
    EXPECT_FALSE(ticked(dialog, "acCheckGroupBoxError"));
    EXPECT_TRUE(ticked(dialog, "acCheckGroupBoxOk"));
}

TEST_F(SoundDialogTest, ShowsTheStoredChoice)
{
    // The fields are error file, error ticked, success file and success ticked, as the later
    // checks show.
    SoundSettings(m_store).write({QStringLiteral("/a/f.wav"), false, QStringLiteral("/a/o.wav"), true});
    SoundDialog dialog(m_store, m_sounds);
    EXPECT_EQ(dialog.choice(), (SoundChoice{QStringLiteral("/a/f.wav"), false, QStringLiteral("/a/o.wav"), true}));
}

TEST_F(SoundDialogTest, TestenPlaysTheFileOfItsGroupTickedOrNot)
{
    SoundSettings(m_store).write({QStringLiteral("/a/f.wav"), false, QStringLiteral("/a/o.wav"), true});
    SoundDialog dialog(m_store, m_sounds);
    dialog.show();
    // The error group is unticked, yet its test button still plays its file.
    button(dialog, "acCheckGroupBoxError", "test")->click();
    button(dialog, "acCheckGroupBoxOk", "test")->click();
    EXPECT_EQ(m_player.played, (QStringList{"/a/f.wav", "/a/o.wav"}));
}

TEST_F(SoundDialogTest, ChoosingAFileStartsInTheProgramFolderAndFillsItsGroup)
{
    SoundDialog dialog(m_store, m_sounds);
    QString startedIn;
    // The injected chooser receives the folder the choice starts in and returns the chosen path;
    // an empty result counts as cancelled.
    dialog.setFileChooser([&startedIn](QWidget *, const QString &folder) {
        startedIn = folder;
        return QStringLiteral("/klang/gong.wav");
    });
    button(dialog, "acCheckGroupBoxOk", "choose")->click();
    EXPECT_EQ(startedIn, ProgramFolders::programFolder());
    EXPECT_EQ(field(dialog, "successSoundFile"), QStringLiteral("/klang/gong.wav"));
    EXPECT_EQ(field(dialog, "errorSoundFile"), QString());

    // Cancelling the file dialog keeps the file.
    dialog.setFileChooser([](QWidget *, const QString &) { return QString(); });
    button(dialog, "acCheckGroupBoxOk", "choose")->click();
    EXPECT_EQ(field(dialog, "successSoundFile"), QStringLiteral("/klang/gong.wav"));
}

TEST_F(SoundDialogTest, OnlyOkStoresAndAnUntickedGroupSilencesItsSound)
{
    touch(QStringLiteral("fehler.wav"));
    touch(QStringLiteral("ok.wav"));
    {
        SoundDialog dialog(m_store, m_sounds);
        dialog.findChild<QCheckBox *>(QStringLiteral("acCheckGroupBoxError"))->setChecked(false);
        // Cancelling after the untick stores nothing, so no sound settings exist afterwards.
        dialog.findChild<QPushButton *>(QStringLiteral("cancel"))->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(SoundSettings(m_store).exists());

    SoundDialog dialog(m_store, m_sounds);
    dialog.findChild<QCheckBox *>(QStringLiteral("acCheckGroupBoxError"))->setChecked(false);
    dialog.findChild<QPushButton *>(QStringLiteral("ok"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(SoundSettings(m_store).read(), (SoundChoice{m_home.file(QStringLiteral("fehler.wav")), false,
                                                          m_home.file(QStringLiteral("ok.wav")), true}));

    // What the main window does after the dialog.
    m_sounds.loadSoundFiles(m_store);
    m_sounds.playErrorSound();
    EXPECT_TRUE(m_player.played.isEmpty());
    button(dialog, "acCheckGroupBoxError", "test")->click();
    EXPECT_EQ(m_player.played, QStringList{m_home.file(QStringLiteral("fehler.wav"))});
    m_sounds.playSuccessSound();
    EXPECT_EQ(m_player.played.size(), 2);
}

} // namespace
