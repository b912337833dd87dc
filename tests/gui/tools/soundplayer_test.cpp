/*
 * Checks the sound files that installDefaultFiles puts into a temporary home by parsing their wave
 * headers with a small RIFF reader. It also checks that SoundEffectPlayer starts sounds without
 * waiting and skips missing files.
 */
#include "gui/tools/soundplayer.h"
#include "gui/widgets/defaultfiles.h"
#include "support/temporaryhome.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// valid becomes true only when a data chunk is reached with a non-zero format and a size that fits
// inside the file.
struct WaveFormat
{
    bool valid = false;
    quint16 format = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
    quint32 dataBytes = 0;
};

// Reads the header of a plain RIFF wave file: "fmt " chunk, then "data".
WaveFormat readWaveFormat(const QString &path)
{
    WaveFormat result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // RIFF sizes and fields are little-endian.
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    char tag[4];
    quint32 size = 0;
    if (in.readRawData(tag, 4) != 4 || QByteArray(tag, 4) != "RIFF")
        return result;
    in >> size;
    if (in.readRawData(tag, 4) != 4 || QByteArray(tag, 4) != "WAVE")
        return result;
    // Each chunk is a four-byte tag followed by a size; unknown chunks are skipped by their size,
    // and a failed read or running out of chunks before data leaves the result invalid.
    while (!in.atEnd()) {
        if (in.readRawData(tag, 4) != 4)
            return result;
        in >> size;
        const QByteArray name(tag, 4);
        if (name == "fmt ") {
            quint32 byteRate = 0;
            quint16 blockAlign = 0;
            in >> result.format >> result.channels >> result.rate >> byteRate >> blockAlign >> result.bits;
            // The fields read here take 16 bytes; a larger fmt chunk, e.g. one of 18 bytes, has
            // its remaining 2 skipped.
            in.skipRawData(int(size) - 16);
        } else if (name == "data") {
            result.dataBytes = size;
            // E.g. data starting at byte 44 with a size of 8000 is valid only if the file holds at
            // least 8044 bytes.
            result.valid = result.format != 0 && size > 0 && file.pos() + size <= file.size();
            return result;
        } else {
            in.skipRawData(int(size));
        }
    }
    return result;
}

class SoundFilesTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
};

TEST_F(SoundFilesTest, TheShippedSoundsAreSmall16BitPcmWaves)
{
    installDefaultFiles(m_home.path());
    for (const char *name : {"fehler.wav", "ok.wav"}) {
        const QString path = m_home.file(QLatin1String(name));
        ASSERT_TRUE(QFile::exists(path)) << name;
        EXPECT_LT(QFile(path).size(), 40 * 1024) << name;
        const WaveFormat wave = readWaveFormat(path);
        EXPECT_TRUE(wave.valid) << name;
        EXPECT_EQ(wave.format, 1) << name; // PCM
        EXPECT_EQ(wave.bits, 16) << name;
        EXPECT_EQ(wave.channels, 1) << name;
        // At least a quarter of a second, at most a second.
        const double seconds = double(wave.dataBytes) / (wave.rate * 2.0);
        EXPECT_GT(seconds, 0.25) << name;
        EXPECT_LT(seconds, 1.0) << name;
        // Each installed file must be writable by its owner.
        EXPECT_TRUE(QFile::permissions(path) & QFile::WriteOwner) << name;
    }
}

TEST_F(SoundFilesTest, AMissingSoundComesBackAndAChangedOneIsKept)
{
    installDefaultFiles(m_home.path());
    QFile mine(m_home.file(QStringLiteral("ok.wav")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mine.write("mine");
    mine.close();
    ASSERT_TRUE(QFile::remove(m_home.file(QStringLiteral("fehler.wav"))));

    // The second install runs over a home with one file removed and one overwritten with four
    // bytes.
    installDefaultFiles(m_home.path());
    EXPECT_TRUE(QFile::exists(m_home.file(QStringLiteral("fehler.wav"))));
    EXPECT_EQ(QFile(m_home.file(QStringLiteral("ok.wav"))).size(), 4);
    // The designs still come as a folder.
    EXPECT_TRUE(QFile::exists(m_home.file(QStringLiteral("Skins/hell.ssk"))));
}

TEST_F(SoundFilesTest, PlayingNeverWaitsAndMissingFilesAreSkipped)
{
    installDefaultFiles(m_home.path());
    SoundEffectPlayer player;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 20; ++i) {
        player.play(m_home.file(QStringLiteral("fehler.wav")));
        player.play(m_home.file(QStringLiteral("ok.wav")));
    }
    player.play(m_home.file(QStringLiteral("fehlt.wav")));
    player.play(QString());
    // Each call only starts the sound; forty of them take far less than one sound lasts.
    EXPECT_LT(timer.elapsed(), 500);
    QTest::qWait(100); // let a background load finish, where a device exists
    // There is at most one load per distinct existing file, and none where the machine has no
    // audio output.
    EXPECT_LE(player.loadedCount(), 2);
    if (!SoundEffectPlayer::hasAudioOutput()) {
        EXPECT_EQ(player.loadedCount(), 0);
    }
}

} // namespace
