#include "core/projects/passwordprotection.h"
#include "core/projects/projectconfig.h"
#include "core/projects/projectfieldcorrections.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectform.h"
#include "core/projects/projectsettings.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

ProjectSettings settingsOf(const QString &text)
{
    return ProjectSettings::fromBytes(text.toUtf8());
}

TEST(ProjectFormTest, ConnectionTypesSkipTheRetiredValueThree)
{
    struct Case
    {
        int stored;
        QString caption;
        int writtenBack;
    };
    const Case cases[] = {
        {0, QStringLiteral("Direkt"), 0},
        {1, QStringLiteral("Direkt passiv"), 1},
        {2, QStringLiteral("Proxy"), 2},
        {3, QStringLiteral("Proxy"), 2},
        {4, QStringLiteral("Socks 4"), 4},
        {6, QStringLiteral("Socks 5"), 6},
        {7, QStringLiteral("Socks 5 ohne Useranmeldung"), 7},
        {9, QStringLiteral("Direkt passiv"), 1},
        {-1, QStringLiteral("Direkt passiv"), 1},
    };
    for (const Case &c : cases) {
        const int index = connectiontypes::indexOf(c.stored);
        EXPECT_EQ(connectiontypes::captions().at(index), c.caption) << c.stored;
        EXPECT_EQ(connectiontypes::storedType(index), c.writtenBack) << c.stored;
    }
}

TEST(ProjectFormTest, MissingKeysGetTheDialogDefaultsAndUnknownKeysSurvive)
{
    const PasswordProtection protection;
    ProjectSettings settings = settingsOf(QStringLiteral("exclude=\"/site/tmp/\"\r\n"));
    ProjectForm::read(settings, protection).write(settings, protection);

    EXPECT_EQ(settings.value(QStringLiteral("exclude")), QStringLiteral("\"/site/tmp/\""));
    EXPECT_EQ(settings.value(QStringLiteral("noop")), QStringLiteral("true"));
    EXPECT_EQ(settings.value(QStringLiteral("AutodelLost")), QStringLiteral("true"));
    EXPECT_EQ(settings.value(QStringLiteral("usedun")), QStringLiteral("true"));
    EXPECT_EQ(settings.value(QStringLiteral("passiv")), QStringLiteral("false"));
    EXPECT_EQ(settings.value(QStringLiteral("usever")), QStringLiteral("1"));
    EXPECT_EQ(settings.value(QStringLiteral("transAscii")), QStringLiteral("pl;cgi;pm;dat"));
    EXPECT_EQ(settings.value(QStringLiteral("FAttr")), QStringLiteral("705"));
    EXPECT_EQ(settings.value(QStringLiteral("proxyPO")), QStringLiteral("21"));
    EXPECT_EQ(settings.value(QStringLiteral("dun")), QStringLiteral("asfasf"));
    EXPECT_EQ(settings.value(QStringLiteral("lvattr")),
              QStringLiteral("\"False\",\"htm,html\",\"604\"|\"False\",\"php,php3,php4,php5\",\"705\"|"
                             "\"False\",\"cgi,pl,pm\",\"705\"|"));
    EXPECT_EQ(settings.value(QStringLiteral("EAttr")), QString());
}

TEST(ProjectFormTest, WritingWhatWasReadIsStable)
{
    // Change detection compares two writes of the fields; they must agree when nothing changed.
    const PasswordProtection protection;
    ProjectSettings stored = settingsOf(QStringLiteral(
        "url=ftp.example.org\r\nuser=web\r\nBandLimit=2\r\nusever=3\r\nlvattr=\"True\",\"php\",\"755\"|\r\n"));
    stored.setString(QStringLiteral("pw"), protection.protect(QStringLiteral("geheim")));
    ProjectSettings first = stored;
    ProjectForm::read(stored, protection).write(first, protection);
    ProjectSettings second = first;
    ProjectForm::read(first, protection).write(second, protection);
    EXPECT_EQ(first.toBytes(), second.toBytes());

    EXPECT_EQ(first.value(QStringLiteral("BandLimit")), QStringLiteral("3"));
    EXPECT_EQ(first.value(QStringLiteral("usever")), QStringLiteral("2"));
    EXPECT_EQ(first.value(QStringLiteral("EAttr")), QStringLiteral("\"php,755\"")); // items holding a comma are quoted
    EXPECT_FALSE(first.toBytes().contains("geheim"));
    EXPECT_EQ(ProjectForm::read(first, protection).password, QStringLiteral("geheim"));
}

// What the uploads found out about the server (how it renames, temporary files left there) stays
// while the project names the same server and is found out anew for another one.
TEST(ProjectFormTest, WhatUploadsLearntOfTheServerGoesWithAnotherServer)
{
    struct Case
    {
        const char *name;
        void (*change)(ProjectForm &);
        bool kept;
    };
    const Case cases[] = {
        {"nothing", [](ProjectForm &) {}, true},
        {"the user", [](ProjectForm &form) { form.user = QStringLiteral("anders"); }, true},
        {"the host", [](ProjectForm &form) { form.host = QStringLiteral("ftp.example.net"); }, false},
        {"the port", [](ProjectForm &form) { form.port = 2121; }, false},
        {"the protocol", [](ProjectForm &form) { form.protocol = ServerProtocol::Sftp; }, false},
    };
    const PasswordProtection protection;
    for (const Case &c : cases) {
        ProjectSettings settings =
            settingsOf(QStringLiteral("url=ftp.example.org\r\nuser=web\r\nRenameMode=1\r\nPartialUploads=a.html\r\n"));
        ProjectForm form = ProjectForm::read(settings, protection);
        c.change(form);
        form.write(settings, protection);
        EXPECT_EQ(settings.contains(QStringLiteral("RenameMode")), c.kept) << c.name;
        EXPECT_EQ(settings.contains(QStringLiteral("PartialUploads")), c.kept) << c.name;
    }
}

TEST(ProjectFormTest, TheModemBoxIsStoredInverted)
{
    const PasswordProtection protection;
    ProjectForm form = ProjectForm::read(settingsOf(QStringLiteral("usedun=false\r\n")), protection);
    EXPECT_TRUE(form.noModem);
    form.noModem = false;
    ProjectSettings settings;
    form.write(settings, protection);
    EXPECT_EQ(settings.value(QStringLiteral("usedun")), QStringLiteral("true"));
}

TEST(ProjectFormTest, ProtocolAndKeyFileAreWrittenOnlyOnceTheyAreUsed)
{
    const PasswordProtection protection;
    // An FTP project written by the dialog before SFTP existed: reading and writing it again
    // changes no byte.
    ProjectSettings ftpProject;
    ProjectForm::read(ftpProject, protection).write(ftpProject, protection);
    const QByteArray ftpBytes = ftpProject.toBytes();
    const ProjectForm ftpForm = ProjectForm::read(ftpProject, protection);
    EXPECT_EQ(ftpForm.protocol, ServerProtocol::Ftp);
    EXPECT_TRUE(ftpForm.keyFile.isEmpty());
    ftpForm.write(ftpProject, protection);
    EXPECT_EQ(ftpProject.toBytes(), ftpBytes);
    EXPECT_FALSE(ftpBytes.contains("Protocol"));
    EXPECT_FALSE(ftpBytes.contains("SshKeyFile"));

    ProjectForm sftpForm = ftpForm;
    sftpForm.protocol = ServerProtocol::Sftp;
    sftpForm.keyFile = QStringLiteral(" /home/web/.ssh/id_ed25519 ");
    ProjectSettings sftpProject = ftpProject;
    sftpForm.write(sftpProject, protection);
    EXPECT_TRUE(sftpProject.toBytes().endsWith("dpause=3\r\nProtocol=1\r\nSshKeyFile=/home/web/.ssh/id_ed25519\r\n"))
        << sftpProject.toBytes().toStdString();
    const ProjectForm reread = ProjectForm::read(sftpProject, protection);
    EXPECT_EQ(reread.protocol, ServerProtocol::Sftp);
    EXPECT_EQ(reread.keyFile, QStringLiteral("/home/web/.ssh/id_ed25519"));

    // Back to FTP without a key: both keys stay, with the values that say so.
    sftpForm.protocol = ServerProtocol::Ftp;
    sftpForm.keyFile.clear();
    sftpForm.write(sftpProject, protection);
    EXPECT_EQ(sftpProject.value(QStringLiteral("Protocol")), QStringLiteral("0"));
    EXPECT_TRUE(sftpProject.contains(QStringLiteral("SshKeyFile")));
    EXPECT_TRUE(sftpProject.value(QStringLiteral("SshKeyFile")).isEmpty());
    EXPECT_FALSE(sftpProject.toBytes().contains("passphrase"));
}

TEST(ProjectFormTest, StoredProtocolValuesAsTheProjectReadsThem)
{
    struct Case
    {
        const char *stored;
        ServerProtocol protocol;
    };
    const Case cases[] = {
        {"", ServerProtocol::Ftp},          {"Protocol=0\r\n", ServerProtocol::Ftp},
        {"Protocol=1\r\n", ServerProtocol::Sftp}, {"protocol= 1 \r\n", ServerProtocol::Sftp},
        {"Protocol=2\r\n", ServerProtocol::Ftp},  {"Protocol=sftp\r\n", ServerProtocol::Ftp},
    };
    for (const Case &c : cases) {
        ProjectSettings settings = settingsOf(QString::fromLatin1(c.stored) + QStringLiteral("SshKeyFile=/k\r\n"));
        EXPECT_EQ(ProjectForm::read(settings, PasswordProtection()).protocol, c.protocol) << c.stored;
        const ProjectConfig config = ProjectConfig::read(settings, PasswordProtection());
        EXPECT_EQ(config.protocol, c.protocol) << c.stored;
        EXPECT_EQ(config.keyFile, QStringLiteral("/k")) << c.stored;
    }
}

TEST(ProjectFieldsTest, ProtocolTakesWordsAndNumbers)
{
    struct Case
    {
        const char *typed;
        const char *stored; // nullptr: refused
    };
    const Case cases[] = {{"sftp", "1"}, {"SFTP", "1"}, {"1", "1"}, {"ftp", "0"}, {"Ftp", "0"},
                          {"0", "0"},    {"ssh", nullptr}, {"2", nullptr}, {"", nullptr}};
    for (const Case &c : cases) {
        const QString problem = projectfields::problem(QStringLiteral("protocol"), QLatin1String(c.typed));
        if (!c.stored) {
            EXPECT_EQ(problem, QStringLiteral("Protocol: erlaubt sind ftp, sftp, 0 und 1")) << c.typed;
            continue;
        }
        EXPECT_TRUE(problem.isEmpty()) << c.typed;
        EXPECT_EQ(projectfields::normalised(QStringLiteral("Protocol"), QLatin1String(c.typed)),
                  QLatin1String(c.stored))
            << c.typed;
    }
    EXPECT_TRUE(projectfields::problem(QStringLiteral("sshkeyfile"), QStringLiteral("/any/path")).isEmpty());
    // A new FTP project is stored as before.
    const ProjectSettings fresh = projectfields::newProjectSettings();
    EXPECT_FALSE(fresh.contains(QStringLiteral("Protocol")));
    EXPECT_FALSE(fresh.contains(QStringLiteral("SshKeyFile")));
}

TEST(ProjectFieldCorrectionsTest, LeavingAFieldCorrectsItsValue)
{
    struct Case
    {
        const char *key;
        QString typed;
        QString corrected;
    };
    const Case cases[] = {
        {"port", QStringLiteral("20"), QStringLiteral("21")},
        {"port", QStringLiteral("0"), QStringLiteral("21")},
        {"port", QString(), QStringLiteral("21")},
        {"port", QStringLiteral("2121"), QStringLiteral("2121")},
        {"port", QStringLiteral("70000"), QStringLiteral("70000")}, // refused by the field rules, not corrected
        {"proxyPO", QStringLiteral("8"), QStringLiteral("21")},
        {"timeout", QStringLiteral("9"), QStringLiteral("10")},
        {"timeout", QStringLiteral("10"), QStringLiteral("10")},
        {"PortStart", QStringLiteral("65536"), QStringLiteral("0")},
        {"PortEnd", QStringLiteral("65535"), QStringLiteral("65535")},
        {"BandLimit", QStringLiteral("1"), QStringLiteral("3")},
        {"BandLimit", QStringLiteral("2"), QStringLiteral("3")},
        {"BandLimit", QStringLiteral("0"), QStringLiteral("0")},
        {"FAttr", QString(), QStringLiteral("705")},
        {"FAttr", QStringLiteral("9x8"), QStringLiteral("705")},
        {"FAttr", QStringLiteral("7"), QStringLiteral("705")},
        {"FAttr", QStringLiteral("644"), QStringLiteral("644")},
        {"FAttr", QStringLiteral("6a4"), QStringLiteral("604")},
        {"url", QStringLiteral("20"), QStringLiteral("20")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fieldcorrections::corrected(QLatin1String(c.key), c.typed), c.corrected) << c.key << " " << c.typed.toStdString();
}

TEST(ProjectFieldCorrectionsTest, PermissionTextOfAnAttribute)
{
    EXPECT_EQ(fieldcorrections::permissionText(QStringLiteral("705")), QStringLiteral("rwx --- r-x"));
    EXPECT_EQ(fieldcorrections::permissionText(QStringLiteral("6")), QStringLiteral("rw- --- r-x"));
}

TEST(ProjectFieldCorrectionsTest, RootFolderMustExist)
{
    EXPECT_EQ(fieldcorrections::rootFolderProblem(QStringLiteral("  ")), QString());
    EXPECT_EQ(fieldcorrections::rootFolderProblem(QStringLiteral("/nirgendwo/da")),
              QStringLiteral("Der angegeben Ordner \r/nirgendwo/da\rexistiert nicht!"));
    EXPECT_EQ(fieldcorrections::storedRootFolder(QStringLiteral(" /tmp/./ ")), QStringLiteral("/tmp/"));
    EXPECT_EQ(fieldcorrections::storedRootFolder(QStringLiteral("/")), QStringLiteral("/"));
}

} // namespace
