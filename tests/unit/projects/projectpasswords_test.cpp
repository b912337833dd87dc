/*
 * Checks where project passwords are kept, both when the settings store has a keyring attached and
 * when it has none. The fixture creates one project whose settings carry every password key empty
 * except one, scrambled with the store's protection. It reads back both the raw settings container
 * and the entries of an in-memory keyring. The tests follow a password into the keyring on create
 * or save, out of it when cleared, and along copy, rename and removal. They also check that a
 * keyring that refuses or cannot be read leaves the password in the project file and reports why
 * without the password, and that a rename the keyring refuses keeps the old project.
 */
#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectconfig.h"
#include "core/projects/projectoperations.h"
#include "core/projects/projectpasswords.h"
#include "core/projects/projectstore.h"
#include "core/projects/storedprojectsettings.h"
#include "core/projects/trustedcertificates.h"
#include "support/memorykeyring.h"
#include "support/temporaryhome.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

const QString kProject = QStringLiteral("Homepage");

// A program folder whose settings store may have a keyring attached, with one project.
class ProjectPasswordsTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    // Declared before the project store. The settings store gets it only when a test calls
    // useKeyring, so each test chooses whether and when a keyring exists.
    test::MemoryKeyring m_keyring;
    ProjectStore m_projects{m_store};

    void useKeyring() { m_store.attachKeyring(&m_keyring); }

    // A project's settings in the form the program works with: the password scrambled.
    ProjectSettings settingsWith(const QString &key, const QString &password) const
    {
        ProjectSettings settings;
        settings.setString(QStringLiteral("url"), QStringLiteral("ftp.example.de"));
        for (const QString &each : ProjectPasswords::keys())
            settings.setString(each, QString());
        settings.setString(key, PasswordProtection::fromSettings(m_store).protect(password));
        return settings;
    }

    // The settings as the project file holds them.
    ProjectSettings stored(const QString &name = kProject) const
    {
        return ProjectSettings::fromBytes(m_projects.readSettingsContainer(name).data);
    }

    QString keyringEntry(const QString &key, const QString &name = kProject) const
    {
        // Entries are looked up under ProjectPasswords::entryName, which combines the project name
        // and the key.
        return m_keyring.entries().value(ProjectPasswords::entryName(name, key));
    }
};

// Pairs a settings key with the ProjectConfig member it is read into, so one loop can check each
// password field through config.*field.
struct PasswordCase
{
    const char *key;
    QString ProjectConfig::*field;
};

const PasswordCase kPasswords[] = {
    {"pw", &ProjectConfig::password},
    {"proxyPw", &ProjectConfig::proxyPassword},
    {"connPW", &ProjectConfig::dialUpPassword},
};

TEST_F(ProjectPasswordsTest, WithAKeyringEachPasswordIsKeptThereAndTheProjectFileHoldsNone)
{
    useKeyring();
    // Each iteration creates the same project again, with a different key carrying the password.
    for (const PasswordCase &c : kPasswords) {
        const QString key = QLatin1String(c.key);
        const QString password = QStringLiteral("geheim-") + key;
        ASSERT_TRUE(m_projects.create(kProject, settingsWith(key, password)));

        EXPECT_EQ(keyringEntry(key), password);
        EXPECT_TRUE(stored().contains(key)) << "the field stays, empty: earlier versions read no password";
        EXPECT_TRUE(stored().value(key).isEmpty()) << c.key;
        const QByteArray file = m_projects.readSettingsContainer(kProject).data;
        // The plain password must not appear anywhere in the raw file bytes.
        EXPECT_FALSE(file.contains(password.toUtf8())) << c.key;

        ProjectStore::SettingsRead read = m_projects.readSettings(kProject);
        // readSettings lists the keys whose values came from the keyring; here that is exactly the
        // one key just stored.
        EXPECT_EQ(read.keyringPasswords, QStringList{key});
        EXPECT_TRUE(read.keyringProblem.isEmpty());
        // Reading the merged settings with the store's protection yields the plain password again.
        const ProjectConfig config = ProjectConfig::read(read.settings, PasswordProtection::fromSettings(m_store));
        EXPECT_EQ(config.*c.field, password) << c.key;
    }
}

TEST_F(ProjectPasswordsTest, WithoutAKeyringThePasswordStaysScrambledInTheProjectFile)
{
    const ProjectSettings settings = settingsWith(QStringLiteral("pw"), QStringLiteral("geheim"));
    ASSERT_TRUE(m_projects.create(kProject, settings));
    EXPECT_EQ(stored().value(QStringLiteral("pw")), settings.value(QStringLiteral("pw")));
    EXPECT_TRUE(m_projects.readSettings(kProject).keyringPasswords.isEmpty());
}

TEST_F(ProjectPasswordsTest, APasswordOfTheProjectFileMovesIntoTheKeyringAtTheNextSave)
{
    // The project is created before the keyring is attached, so the scrambled password lands in
    // the file.
    ASSERT_TRUE(m_projects.create(kProject, settingsWith(QStringLiteral("pw"), QStringLiteral("alt-geheim"))));
    useKeyring();

    ProjectStore::SettingsRead read = m_projects.readSettings(kProject);
    EXPECT_TRUE(read.keyringPasswords.isEmpty()) << "read from the file until the project is saved";
    // Default protection reads the file's password because the store holds no keys of its own.
    EXPECT_EQ(ProjectConfig::read(read.settings, PasswordProtection()).password, QStringLiteral("alt-geheim"));
    EXPECT_TRUE(m_keyring.entries().isEmpty());

    // The first save with a keyring attached moves the password out of the file.
    ASSERT_TRUE(m_projects.writeSettings(kProject, read.settings));
    EXPECT_EQ(keyringEntry(QStringLiteral("pw")), QStringLiteral("alt-geheim"));
    EXPECT_TRUE(stored().value(QStringLiteral("pw")).isEmpty());
}

TEST_F(ProjectPasswordsTest, AClearedPasswordLeavesTheKeyring)
{
    useKeyring();
    ASSERT_TRUE(m_projects.create(kProject, settingsWith(QStringLiteral("pw"), QStringLiteral("geheim"))));
    ProjectSettings settings = m_projects.readSettings(kProject).settings;
    // Clearing the value and saving removes the keyring entry instead of storing an empty one.
    settings.setString(QStringLiteral("pw"), QString());
    ASSERT_TRUE(m_projects.writeSettings(kProject, settings));
    EXPECT_TRUE(m_keyring.entries().isEmpty());
    EXPECT_TRUE(m_projects.readSettings(kProject).keyringPasswords.isEmpty());
}

TEST_F(ProjectPasswordsTest, AKeyringThatRefusesLeavesThePasswordInTheFileAndSaysWhy)
{
    useKeyring();
    // From here on, the in-memory keyring fails with this reason text.
    m_keyring.refuse(QStringLiteral("gesperrt"));
    const ProjectSettings settings = settingsWith(QStringLiteral("pw"), QStringLiteral("geheim"));
    QString problem;
    // The save itself still succeeds; the keyring problem is returned through the fourth argument.
    ASSERT_TRUE(m_projects.writeSettings(kProject, settings, nullptr, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("bleibt in der Projektdatei"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("gesperrt"))) << problem.toStdString();
    EXPECT_FALSE(problem.contains(QStringLiteral("geheim"))) << "never the password itself";
    // The file keeps the scrambled password unchanged.
    EXPECT_EQ(stored().value(QStringLiteral("pw")), settings.value(QStringLiteral("pw")));
}

TEST_F(ProjectPasswordsTest, AKeyringThatCannotBeReadIsReportedAndASaveOfTheProjectDoesNotLoseThePassword)
{
    useKeyring();
    ASSERT_TRUE(m_projects.create(kProject, settingsWith(QStringLiteral("pw"), QStringLiteral("geheim"))));
    // The refusal starts after the create, so a keyring entry exists but cannot be read.
    m_keyring.refuse(QStringLiteral("keine Antwort"));
    const ProjectStore::SettingsRead read = m_projects.readSettings(kProject);
    EXPECT_TRUE(read.keyringProblem.contains(QStringLiteral("keine Antwort"))) << read.keyringProblem.toStdString();

    // Trusting a certificate reads and saves the project: it must not take the missing password
    // for an empty one.
    EXPECT_FALSE(trustedcertificates::store(m_store, kProject, QStringLiteral("AB:CD")).isEmpty());
    // Lifts the refusal so the entry can be inspected.
    m_keyring.refuse({});
    EXPECT_EQ(keyringEntry(QStringLiteral("pw")), QStringLiteral("geheim"));
}

// A setting an upload stores (what it learnt of the server) keeps the password in the keyring.
TEST_F(ProjectPasswordsTest, ASettingStoredByARunKeepsTheKeyringsPassword)
{
    useKeyring();
    ASSERT_TRUE(m_projects.create(kProject, settingsWith(QStringLiteral("pw"), QStringLiteral("geheim"))));
    // An empty result is read as no problem. The callback changes one unrelated setting.
    EXPECT_TRUE(storedprojectsettings::update(m_store, kProject, [](ProjectSettings &settings) {
                    settings.setString(QStringLiteral("RenameMode"), QStringLiteral("1"));
                    return true;
                }).isEmpty());
    EXPECT_EQ(stored().value(QStringLiteral("RenameMode")), QStringLiteral("1"));
    EXPECT_EQ(keyringEntry(QStringLiteral("pw")), QStringLiteral("geheim"));
}

TEST_F(ProjectPasswordsTest, TwoProgramFoldersNeverShareAKeyringEntry)
{
    // The entry name is taken before the second temporary home exists and again while it does. The
    // two names differ, so the entry name depends on the program folder in use.
    const QString here = ProjectPasswords::entryName(kProject, QStringLiteral("pw"));
    test::TemporaryHome other;
    EXPECT_NE(ProjectPasswords::entryName(kProject, QStringLiteral("pw")), here);
}

TEST_F(ProjectPasswordsTest, TheKeyringFollowsCopyRenameAndRemoval)
{
    useKeyring();
    ASSERT_TRUE(m_projects.create(kProject, settingsWith(QStringLiteral("pw"), QStringLiteral("geheim"))));
    ProjectOperations operations(m_store);

    // A copy adds an entry under the new name and keeps the original's.
    ASSERT_EQ(operations.copy(kProject, QStringLiteral("Kopie")), ProjectOperations::Outcome::Done);
    EXPECT_EQ(keyringEntry(QStringLiteral("pw"), QStringLiteral("Kopie")), QStringLiteral("geheim"));
    EXPECT_EQ(keyringEntry(QStringLiteral("pw")), QStringLiteral("geheim"));

    ASSERT_EQ(operations.rename(QStringLiteral("Kopie"), QStringLiteral("Neu")), ProjectOperations::Outcome::Done);
    EXPECT_EQ(keyringEntry(QStringLiteral("pw"), QStringLiteral("Neu")), QStringLiteral("geheim"));
    // A rename removes the entry under the old name.
    EXPECT_FALSE(m_keyring.entries().contains(ProjectPasswords::entryName(QStringLiteral("Kopie"), QStringLiteral("pw"))));
    ProjectSettings renamed = m_projects.readSettings(QStringLiteral("Neu")).settings;
    // The renamed project's password reads back through default protection.
    EXPECT_EQ(ProjectConfig::read(renamed, PasswordProtection()).password, QStringLiteral("geheim"));

    operations.remove(kProject);
    operations.remove(QStringLiteral("Neu"));
    // Removing both projects leaves no entries behind.
    EXPECT_TRUE(m_keyring.entries().isEmpty());
}

TEST_F(ProjectPasswordsTest, ARenameTheKeyringRefusesKeepsTheOldProject)
{
    useKeyring();
    ASSERT_TRUE(m_projects.create(kProject, settingsWith(QStringLiteral("pw"), QStringLiteral("geheim"))));
    // The refusal is set before the rename, so moving the keyring entry fails.
    m_keyring.refuse(QStringLiteral("gesperrt"));
    ProjectOperations operations(m_store);
    ASSERT_EQ(operations.rename(kProject, QStringLiteral("Neu")), ProjectOperations::Outcome::Failed);
    EXPECT_TRUE(operations.error().contains(QStringLiteral("gesperrt"))) << operations.error().toStdString();
    // The refusal is lifted only to read the state back.
    m_keyring.refuse({});
    EXPECT_TRUE(m_projects.exists(kProject));
    EXPECT_EQ(keyringEntry(QStringLiteral("pw")), QStringLiteral("geheim"));
}

} // namespace
