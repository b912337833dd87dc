#include "core/base/abortflag.h"
#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/tools/sounds.h"
#include "core/tools/soundsettings.h"
#include "support/temporaryhome.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Remembers what it was asked to play.
class RecordingPlayer : public SoundPlayer
{
public:
    void play(const QString &file) override { played.append(file); }
    QStringList played;
};

class SoundsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString &name : {QStringLiteral("fehler.wav"), QStringLiteral("ok.wav"), QStringLiteral("eigen.wav")})
            touch(m_home.file(name));
        m_sounds.setPlayer(&m_player);
    }

    static void touch(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
    }

    test::TemporaryHome m_home;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    AbortFlag m_abortFlag;
    Sounds m_sounds{m_abortFlag};
    RecordingPlayer m_player;
};

TEST_F(SoundsTest, StartsWithTheShippedSoundsInTheProgramFolder)
{
    EXPECT_EQ(SoundSettings::defaultErrorFile(), m_home.file(QStringLiteral("fehler.wav")));
    EXPECT_EQ(SoundSettings::defaultOkFile(), m_home.file(QStringLiteral("ok.wav")));
    EXPECT_EQ(m_sounds.errorSoundFile(), SoundSettings::defaultErrorFile());
    EXPECT_EQ(m_sounds.okSoundFile(), SoundSettings::defaultOkFile());

    m_sounds.playErrorSound();
    m_sounds.playSuccessSound();
    EXPECT_EQ(m_player.played, (QStringList{m_home.file(QStringLiteral("fehler.wav")), m_home.file(QStringLiteral("ok.wav"))}));
}

TEST_F(SoundsTest, SettingsReadEmptyWithoutKeyAndRoundTripWithTheDialogsValueNames)
{
    SoundSettings settings(m_store);
    EXPECT_FALSE(settings.exists());
    EXPECT_EQ(settings.read(), SoundChoice{});

    const SoundChoice choice{m_home.file(QStringLiteral("eigen.wav")), true, QStringLiteral("/anders/ok.wav"), false};
    ASSERT_TRUE(settings.write(choice));
    const QString key = QStringLiteral("Software\\Orvanta\\Loftwing\\Forms\\FormSound");
    EXPECT_EQ(SoundSettings::key(), key);
    EXPECT_EQ(m_store.valueNames(key), (QStringList{"Edit1_Text", "Edit2_Text", "acCheckGroupBoxError_Checked",
                                                    "acCheckGroupBoxOk_Checked"}));
    EXPECT_EQ(m_store.readString(key, QStringLiteral("Edit1_Text")), choice.errorFile);
    EXPECT_EQ(m_store.readString(key, QStringLiteral("acCheckGroupBoxError_Checked")), QStringLiteral("True"));
    EXPECT_EQ(m_store.readString(key, QStringLiteral("acCheckGroupBoxOk_Checked")), QStringLiteral("False"));

    SettingsStore reopened(m_store.filePath());
    EXPECT_TRUE(SoundSettings(reopened).exists());
    EXPECT_EQ(SoundSettings(reopened).read(), choice);
}

TEST_F(SoundsTest, LoadingSoundFilesTakesTickedFilesAndEmptiesUnticked)
{
    struct Case
    {
        const char *errorOn;
        const char *okOn;
        bool errorPlays;
        bool okPlays;
    };
    const Case cases[] = {
        {"True", "True", true, true},
        {"TRUE", "false", true, false},
        {"False", "true", false, true},
        {"", "ja", false, false},
    };
    const QString key = SoundSettings::key();
    const QString mine = m_home.file(QStringLiteral("eigen.wav"));
    for (const Case &c : cases) {
        m_store.writeString(key, QStringLiteral("Edit1_Text"), mine);
        m_store.writeString(key, QStringLiteral("Edit2_Text"), mine);
        m_store.writeString(key, QStringLiteral("acCheckGroupBoxError_Checked"), QString::fromLatin1(c.errorOn));
        m_store.writeString(key, QStringLiteral("acCheckGroupBoxOk_Checked"), QString::fromLatin1(c.okOn));
        m_sounds.loadSoundFiles(m_store);
        EXPECT_EQ(m_sounds.errorSoundFile(), c.errorPlays ? mine : QString()) << c.errorOn;
        EXPECT_EQ(m_sounds.okSoundFile(), c.okPlays ? mine : QString()) << c.okOn;

        m_player.played.clear();
        m_sounds.playErrorSound();
        m_sounds.playSuccessSound();
        EXPECT_EQ(m_player.played.size(), int(c.errorPlays) + int(c.okPlays)) << c.errorOn << " " << c.okOn;
    }
}

TEST_F(SoundsTest, LoadingSoundFilesWithoutStoredSettingsKeepsThePaths)
{
    m_sounds.setErrorSoundFile(QStringLiteral("/x/a.wav"));
    m_sounds.loadSoundFiles(m_store);
    EXPECT_EQ(m_sounds.errorSoundFile(), QStringLiteral("/x/a.wav"));
    EXPECT_EQ(m_sounds.okSoundFile(), SoundSettings::defaultOkFile());
}

TEST_F(SoundsTest, TheErrorSoundPlaysTheChosenFileAndIsSilentWhenSwitchedOff)
{
    const QString mine = m_home.file(QStringLiteral("eigen.wav"));
    SoundSettings(m_store).write({mine, true, SoundSettings::defaultOkFile(), true});
    m_sounds.loadSoundFiles(m_store);
    m_sounds.playErrorSound();
    EXPECT_EQ(m_player.played, QStringList{mine});

    m_player.played.clear();
    SoundSettings(m_store).write({mine, false, SoundSettings::defaultOkFile(), true});
    m_sounds.loadSoundFiles(m_store);
    m_sounds.playErrorSound();
    EXPECT_TRUE(m_player.played.isEmpty());
    m_sounds.playSuccessSound();
    EXPECT_EQ(m_player.played, QStringList{SoundSettings::defaultOkFile()});
}

TEST_F(SoundsTest, WhenTheSoundsKeepQuiet)
{
    struct Case
    {
        const char *name;
        bool abort;
        bool logMuted;
        bool terminating;
        bool errorPlays;
        bool okPlays;
    };
    const Case cases[] = {
        {"nothing in the way", false, false, false, true, true},
        {"Stop was pressed", true, false, false, false, false},
        {"log muted", false, true, false, false, true},
        {"program closing", false, false, true, false, false},
    };
    for (const Case &c : cases) {
        c.abort ? m_abortFlag.set() : m_abortFlag.clear();
        m_sounds.setLogMutedCheck([&c] { return c.logMuted; });
        m_sounds.setTerminatingCheck([&c] { return c.terminating; });
        m_player.played.clear();
        m_sounds.playErrorSound();
        EXPECT_EQ(m_player.played.size(), c.errorPlays ? 1 : 0) << c.name;
        m_player.played.clear();
        m_sounds.playSuccessSound();
        EXPECT_EQ(m_player.played.size(), c.okPlays ? 1 : 0) << c.name;
    }
}

TEST_F(SoundsTest, MissingFilesEmptyPathsAndNoPlayerPlayNothing)
{
    m_sounds.setErrorSoundFile(m_home.file(QStringLiteral("weg.wav")));
    m_sounds.setOkSoundFile(QString());
    m_sounds.playErrorSound();
    m_sounds.playSuccessSound();
    EXPECT_TRUE(m_player.played.isEmpty());

    m_sounds.setErrorSoundFile(SoundSettings::defaultErrorFile());
    m_sounds.setPlayer(nullptr);
    m_sounds.playErrorSound(); // the command-line program has no player
    EXPECT_TRUE(m_player.played.isEmpty());
}

} // namespace
