#include "core/projects/passwordprotection.h"
#include "core/projects/projectfieldcorrections.h"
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
