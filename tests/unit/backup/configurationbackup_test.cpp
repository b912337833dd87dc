#include "core/backup/configurationbackup.h"
#include "core/backup/ziparchive.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectconfig.h"
#include "core/projects/projectpasswords.h"
#include "core/projects/projectstore.h"
#include "support/memorykeyring.h"
#include "support/temporaryhome.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

using test::readFile;

class ConfigurationBackupTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    SettingsStore m_store{ProgramFolders::settingsFile()};

    void createProject(const QString &name, const QByteArray &list)
    {
        ProjectStore projects(m_store);
        ASSERT_TRUE(projects.create(name, ProjectSettings::fromBytes("url=ftp." + name.toUtf8() + ".de\r\n")));
        ASSERT_TRUE(projects.writeList(name, list));
    }

    QString archive() const { return ProgramFolders::programFolder(QStringLiteral("Restore.zip")); }

    // The program folder's containers and settings, to see whether anything changed.
    QByteArray snapshot() const
    {
        QByteArray all = m_store.exportKey(settingskeys::Base);
        for (const char *name : {"Config/Alpha/Projekt.zip", "Config/Alpha/Dateien.zip"})
            all += readFile(ProgramFolders::programFolder(QLatin1String(name)));
        return all;
    }
};

TEST_F(ConfigurationBackupTest, ARestoreBringsBackEveryContainerAndTheWholeSettingsStore)
{
    createProject(QStringLiteral("Alpha"), "liste alpha");
    createProject(QStringLiteral("Beta"), "liste beta");
    m_store.writeString(settingskeys::form(QStringLiteral("Planer")), QStringLiteral("CheckBox3_Checked"),
                        QStringLiteral("True"));
    m_store.writeString(settingskeys::MainWindow, QStringLiteral("SplitterLogBuffer_Align"), QStringLiteral("alTop"));
    const QByteArray settingsBefore = m_store.exportKey(settingskeys::Base);
    const QByteArray alphaSettings = readFile(ProjectStore::settingsFile(QStringLiteral("Alpha")));
    const QByteArray betaList = readFile(ProjectStore::listFile(QStringLiteral("Beta")));

    const configurationbackup::Outcome made = configurationbackup::backUp(m_store);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    EXPECT_EQ(made.projectFiles, 4);
    EXPECT_EQ(QFile::permissions(archive()) & 0077, 0) << "the archive holds the scrambled passwords";

    // The data is lost ...
    ASSERT_TRUE(QDir(ProgramFolders::configFolder()).removeRecursively());
    m_store.deleteKey(settingskeys::form(QStringLiteral("Planer")));
    m_store.writeString(settingskeys::MainWindow, QStringLiteral("SplitterLogBuffer_Align"), QStringLiteral("alBottom"));

    // ... and comes back.
    const configurationbackup::Outcome restored = configurationbackup::restore(m_store, archive());
    ASSERT_TRUE(restored.ok) << restored.error.toStdString();
    EXPECT_EQ(m_store.exportKey(settingskeys::Base), settingsBefore);
    EXPECT_EQ(readFile(ProjectStore::settingsFile(QStringLiteral("Alpha"))), alphaSettings);
    EXPECT_EQ(readFile(ProjectStore::listFile(QStringLiteral("Beta"))), betaList);
    EXPECT_EQ(SettingsStore(ProgramFolders::settingsFile()).exportKey(settingskeys::Base), settingsBefore)
        << "the settings file itself was replaced";
}

TEST_F(ConfigurationBackupTest, WithoutProjectsTheArchiveHoldsOnlyTheSettings)
{
    m_store.writeString(settingskeys::MainWindow, QStringLiteral("Left"), QStringLiteral("10"));
    ASSERT_TRUE(configurationbackup::backUp(m_store).ok);
    ziparchive::Reader reader;
    ASSERT_TRUE(reader.open(archive(), QStringLiteral("backupstore")));
    ASSERT_EQ(reader.entries().size(), 1);
    EXPECT_EQ(reader.entries().first().name, QStringLiteral("registry"));
    QString error;
    EXPECT_TRUE(reader.read(0, 1 << 20, &error).has_value()) << error.toStdString();
    ziparchive::Reader wrongPassword;
    ASSERT_TRUE(wrongPassword.open(archive(), QStringLiteral("falsch")));
    EXPECT_FALSE(wrongPassword.read(0, 1 << 20).has_value()) << "the archive is encrypted";
}

TEST_F(ConfigurationBackupTest, AHostileOrDamagedArchiveRestoresNothing)
{
    createProject(QStringLiteral("Alpha"), "liste alpha");
    const QByteArray before = snapshot();
    const QByteArray goodRegistry = m_store.exportKey(settingskeys::Base);
    struct Case
    {
        const char *name;
        QList<ziparchive::Source> sources;
        QString password = QStringLiteral("backupstore");
    };
    const auto entry = [](const char *name, const QByteArray &data = "PK-daten") {
        return ziparchive::Source{QString::fromUtf8(name), {}, data, ziparchive::Compression::Store};
    };
    const Case cases[] = {
        {"climbs out", {entry("Config/Alpha/Projekt.zip"), entry("../x.zip")}},
        {"absolute", {entry("/etc/x.zip")}},
        {"climbs out inside", {entry("Config/Alpha/../../../x.zip")}},
        {"not a container", {entry("Config/Alpha/skript.sh")}},
        {"outside Config", {entry("Loftwing.reg")}},
        {"settings not an export", {entry("Config/Alpha/Projekt.zip"), entry("registry", "kein Registry-Text")}},
        {"wrong password", {entry("Config/Alpha/Projekt.zip"), entry("registry", goodRegistry)}, QStringLiteral("x")},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(ziparchive::write(archive(), c.sources, c.password).ok) << c.name;
        const configurationbackup::Outcome outcome = configurationbackup::restore(m_store, archive());
        EXPECT_FALSE(outcome.ok) << c.name;
        EXPECT_TRUE(outcome.error.contains(QStringLiteral("nichts wurde verändert"))) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
        EXPECT_FALSE(QFile::exists(ProgramFolders::programFolder(QStringLiteral("x.zip")))) << c.name;
    }

    // An entry that claims to inflate to nearly 4 GB is refused before it is read.
    ASSERT_TRUE(ziparchive::write(archive(), {entry("Config/Alpha/Projekt.zip", "x")}, QString()).ok);
    QByteArray bytes = readFile(archive());
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    for (int i = 0; i < 4; ++i)
        bytes[central + 24 + i] = char(i == 3 ? 0xF0 : 0x00); // uncompressed size 0xF0000000
    QFile patched(archive());
    ASSERT_TRUE(patched.open(QIODevice::WriteOnly));
    patched.write(bytes);
    patched.close();
    const configurationbackup::Outcome huge = configurationbackup::restore(m_store, archive());
    EXPECT_FALSE(huge.ok);
    EXPECT_TRUE(huge.error.contains(QStringLiteral("zu groß"))) << huge.error.toStdString();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ConfigurationBackupTest, ARestoreThatFailsHalfWayLeavesTheOldContainers)
{
    createProject(QStringLiteral("Alpha"), "liste alpha");
    createProject(QStringLiteral("Beta"), "liste beta");
    ASSERT_TRUE(configurationbackup::backUp(m_store).ok);
    createProject(QStringLiteral("Alpha2"), "neu");
    ProjectStore(m_store).writeList(QStringLiteral("Alpha"), "liste alpha, geändert");
    const QByteArray before = snapshot();
    // The second container cannot be written: a folder stands where its temporary file goes.
    ASSERT_TRUE(QDir().mkpath(ProjectStore::settingsFile(QStringLiteral("Beta")) + QStringLiteral(".wiederherstellen")));

    const configurationbackup::Outcome outcome = configurationbackup::restore(m_store, archive());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(QFile::exists(ProjectStore::listFile(QStringLiteral("Alpha")) + QStringLiteral(".wiederherstellen")));
}

TEST_F(ConfigurationBackupTest, TheKeyringsPasswordsTravelInTheArchiveAndComeBackWhereTheMachineKeepsThem)
{
    const QString password = QStringLiteral("geheim-Alpha");
    test::MemoryKeyring keyring;
    m_store.attachKeyring(&keyring);
    ProjectStore projects(m_store);
    ProjectSettings settings = ProjectSettings::fromBytes("url=ftp.alpha.de\r\n");
    settings.setString(QStringLiteral("pw"), PasswordProtection::fromSettings(m_store).protect(password));
    ASSERT_TRUE(projects.create(QStringLiteral("Alpha"), settings));
    ASSERT_EQ(keyring.entries().size(), 1);
    const QByteArray fileBefore = readFile(ProjectStore::settingsFile(QStringLiteral("Alpha")));
    const configurationbackup::Outcome made = configurationbackup::backUp(m_store);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    EXPECT_EQ(readFile(ProjectStore::settingsFile(QStringLiteral("Alpha"))), fileBefore)
        << "the backup takes the password along without changing the project file";

    const struct
    {
        const char *machine;
        bool keyring;
    } cases[] = {{"with a keyring", true}, {"without a keyring", false}};
    for (const auto &c : cases) {
        // Another machine: a keyring that holds nothing yet, or none.
        test::MemoryKeyring otherKeyring;
        m_store.attachKeyring(c.keyring ? &otherKeyring : nullptr);
        const configurationbackup::Outcome restored = configurationbackup::restore(m_store, archive());
        ASSERT_TRUE(restored.ok) << restored.error.toStdString();

        const ProjectSettings file = ProjectSettings::fromBytes(projects.readSettingsContainer(QStringLiteral("Alpha")).data);
        EXPECT_EQ(file.value(QStringLiteral("pw")).isEmpty(), c.keyring) << c.machine;
        EXPECT_EQ(otherKeyring.entries().value(ProjectPasswords::entryName(QStringLiteral("Alpha"), QStringLiteral("pw"))),
                  c.keyring ? password : QString())
            << c.machine;
        ProjectSettings read = projects.readSettings(QStringLiteral("Alpha")).settings;
        EXPECT_EQ(ProjectConfig::read(read, PasswordProtection::fromSettings(m_store)).password, password) << c.machine;
    }
    m_store.attachKeyring(nullptr);
}

} // namespace
