/*
 * Unit tests for project settings text and the helpers built on it. They cover line-based
 * name=value settings, password scrambling, attribute rules, comma-separated lists, the rules
 * ProjectConfig applies while loading, and the checks on project names. Each test feeds literal
 * stored forms in and compares the exact text or values that come out, which pins the stored
 * formats in place.
 */
#include "core/base/commatext.h"
#include "core/base/legacytext.h"
#include "core/base/settingsstore.h"
#include "core/projects/attributerules.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectconfig.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectnames.h"
#include "core/projects/projectsettings.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Expected values for the Base64 cases go through this same legacy decoding, so the comparison
// does not depend on how those bytes map to characters.
QString legacyTextOf(const QByteArray &bytes)
{
    return legacytext::decode(bytes);
}

ProjectSettings settingsOf(const char *text)
{
    return ProjectSettings::fromBytes(QByteArray(text));
}

TEST(ProjectSettings, NamesIgnoreCaseValuesAreTrimmedUnknownLinesSurvive)
{
    // Names match without regard to case but are not trimmed, so the second line's name is "url "
    // with its blank. Values lose their surrounding blanks and tabs. The unknown line is kept as
    // it is.
    ProjectSettings settings = settingsOf("PORT=2121\r\nurl =  ftp.example.org \t\r\nunbekannt=bleibt\r\n");
    EXPECT_EQ(settings.getInteger(QStringLiteral("port"), 21), 2121);
    // "URL " finds "url " because only case differs.
    EXPECT_EQ(settings.getString(QStringLiteral("URL ")), QStringLiteral("ftp.example.org"));
    EXPECT_EQ(settings.getString(QStringLiteral("url"), QStringLiteral("x")), QStringLiteral("x"))
        << "the name is 'url ' with its blank";

    settings.setInteger(QStringLiteral("Port"), 990);
    settings.setBool(QStringLiteral("lista"), true);
    settings.remove(QStringLiteral("url "));
    // setInteger replaces the PORT line in place and takes the setter's spelling of the name. The
    // new key lista goes to the end, the removed line is gone, and every line ends with CRLF.
    EXPECT_EQ(settings.toBytes(), QByteArray("Port=990\r\nunbekannt=bleibt\r\nlista=true\r\n"));
}

TEST(ProjectSettings, TypedReadsFallBackOnBadValues)
{
    struct Case
    {
        const char *line;
        bool expectedBool; // with fallback false
    };
    // Only "1" and "true" in any case read as true; "yes" is not taken for true.
    const Case bools[] = {{"noop=1", true}, {"noop=TRUE", true}, {"noop=true", true},
                          {"noop=yes", false}, {"noop=0", false}};
    for (const Case &c : bools)
        EXPECT_EQ(settingsOf(c.line).getBool(QStringLiteral("noop"), false), c.expectedBool) << c.line;
    // An empty value gives the default, even when that default is true.
    EXPECT_TRUE(settingsOf("noop=").getBool(QStringLiteral("noop"), true)) << "empty gives the default";
    // A value that is not a number falls back to the default; a number with blanks around it is
    // read.
    EXPECT_EQ(settingsOf("port=abc").getInteger(QStringLiteral("port"), 21), 21);
    EXPECT_EQ(settingsOf("port= 2121 ").getInteger(QStringLiteral("port"), 21), 2121);
}

TEST(ProjectSettings, ReadsWindows1252TextOfTheWindowsProgram)
{
    // Byte 0xFC is read as the Windows-1252 letter ü.
    const ProjectSettings settings = ProjectSettings::fromBytes(QByteArray("root=C:\\Eigene Dateien\\M\xFCller\r\n"));
    EXPECT_EQ(settings.getString(QStringLiteral("root")), QStringLiteral("C:\\Eigene Dateien\\Müller"));
}

TEST(PasswordProtection, ScramblesToUpperHexAndReadsOlderBase64)
{
    const PasswordProtection protection;
    // The blanks around the password do not survive the round trip: reveal returns it trimmed. The
    // stored form is pairs of upper-case hex digits.
    const QString stored = protection.protect(QStringLiteral("  geheim-Ä1 "));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-F]{2})+$")).match(stored).hasMatch()) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("67656865696D"))) << "not the plain bytes";
    EXPECT_EQ(protection.reveal(stored), QStringLiteral("geheim-Ä1"));

    // Odd-length hex and lower-case hex are not the scrambled form: they are read as Base64.
    struct Case
    {
        const char *stored;
        QByteArray expected;
    };
    // "ABC" has an odd length and "abcd" is lower case, so both are read as Base64. Their expected
    // values are computed with fromBase64 instead of being written out.
    const Case cases[] = {
        {"c2VjcmV0", "secret"},
        {"ABC", QByteArray::fromBase64("ABC")},
        {"abcd", QByteArray::fromBase64("abcd")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(protection.reveal(QLatin1String(c.stored)), legacyTextOf(c.expected)) << c.stored;
}

TEST(PasswordProtection, KeysComeFromTheSettingsStore)
{
    QTemporaryDir dir;
    // A fresh store has no keys of its own, so fromSettings scrambles exactly as the default
    // protection does.
    SettingsStore store(dir.filePath(QStringLiteral("s.reg")));
    const QString plain = QStringLiteral("kennwort");
    const QString withDefaults = PasswordProtection::fromSettings(store).protect(plain);
    EXPECT_EQ(withDefaults, PasswordProtection().protect(plain));
    // Writing a Start value under the protection key changes the scrambled form, yet the round
    // trip still returns the plain text.
    store.writeInteger(QStringLiteral("Software\\Orvanta\\Loftwing\\Kennwortschutz"), QStringLiteral("Start"), 0x1234);
    const PasswordProtection own = PasswordProtection::fromSettings(store);
    EXPECT_NE(own.protect(plain), withDefaults);
    EXPECT_EQ(own.reveal(own.protect(plain)), plain);
}

TEST(AttributeRules, RowsAndRulesInTheirStoredForms)
{
    const QList<AttributeRow> rows = {{true, QStringLiteral("php,php3"), QStringLiteral("705")},
                                      {false, QStringLiteral("htm"), QStringLiteral("604")},
                                      {true, QString(), QStringLiteral("777")}};
    // Rows are written as quoted True/False, extensions and attribute, each row closed by "|". The
    // third row, which has no extensions, is left out.
    const QString stored = attributerules::writeRows(rows);
    EXPECT_EQ(stored, QStringLiteral("\"True\",\"php,php3\",\"705\"|\"False\",\"htm\",\"604\"|"));
    EXPECT_EQ(attributerules::readRows(stored), rows.mid(0, 2));
    // One malformed row makes the whole read return nothing.
    EXPECT_TRUE(attributerules::readRows(QStringLiteral("kaputt|\"True\",\"htm\",\"604\"|")).isEmpty());
    EXPECT_EQ(attributerules::defaultRows().size(), 3);

    // Only checked rows with extensions produce a rule, with extensions and attribute joined into
    // one quoted item. Of the three rows, only the first qualifies.
    EXPECT_EQ(attributerules::writeCheckedRules(rows), QStringLiteral("\"php,php3,705\""));
    EXPECT_EQ(attributerules::readRules(QStringLiteral("PHP,705")), QStringList{QStringLiteral("705")})
        << "unquoted, the comma splits the rule; only the part ending in digits stays";
    // Of the three quoted rules, only "PHP,705" survives, lowered to "php,705"; "php,75" and
    // "cgi,7x5" are dropped.
    EXPECT_EQ(attributerules::readRules(QStringLiteral("\"PHP,705\",\"php,75\",\"cgi,7x5\"")),
              QStringList{QStringLiteral("php,705")});
}

TEST(CommaText, SplitsAndQuotesLikeTheStoredLists)
{
    struct Case
    {
        const char *text;
        QStringList items;
    };
    // Outside quotes, a blank separates items just like a comma. Doubled quotes inside quotes give
    // one quote. Two commas in a row give an empty item, and empty text gives no items.
    const Case cases[] = {
        {"a,b", {"a", "b"}},
        {" a , b ", {"a", "b"}},
        {"a b", {"a", "b"}},
        {"\"mit blank\",x", {"mit blank", "x"}},
        {"\"sagt \"\"hallo\"\"\"", {"sagt \"hallo\""}},
        {"a,,b", {"a", "", "b"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(commatext::split(QString::fromUtf8(c.text)), c.items) << c.text;
    const QStringList items = {QStringLiteral("bilder/"), QStringLiteral("mit blank"), QStringLiteral("a,b"),
                               QStringLiteral("\"q\"")};
    // join quotes only items holding a blank, a comma or a quote, and doubles the quotes inside
    // them; "bilder/" stays bare. Splitting the joined text gives the items back.
    EXPECT_EQ(commatext::join(items), QStringLiteral("bilder/,\"mit blank\",\"a,b\",\"\"\"q\"\"\""));
    EXPECT_EQ(commatext::split(commatext::join(items)), items);
}

TEST(ProjectConfig, AppliesTheLoadRules)
{
    ProjectSettings settings = settingsOf("transAscii=PL;cgi\r\nFAttr=7055\r\nExcludeN=*.bak,\"alt kopie\"\r\n"
                                          "ExcludeName=*.tmp\r\nEAttr=\"PHP,705\"\r\nusever=2\r\nBandLimit=2\r\n");
    const ProjectConfig config = ProjectConfig::read(settings, PasswordProtection());
    // "PL;cgi" becomes lower case, with semicolons turned into commas and a comma appended; empty
    // settings give just ",".
    EXPECT_EQ(config.asciiExtensions, QStringLiteral("pl,cgi,"));
    // The four-digit FAttr value yields no folder attribute.
    EXPECT_TRUE(config.folderAttribute.isEmpty());
    // read changes the settings it is given: the old ExcludeN value becomes excludedNames, its
    // line is removed, and it replaces the ExcludeName value ("*.tmp" is lost).
    EXPECT_EQ(config.excludedNames, (QStringList{QStringLiteral("*.bak"), QStringLiteral("alt kopie")}));
    EXPECT_FALSE(settings.contains(QStringLiteral("ExcludeN")));
    EXPECT_EQ(settings.getString(QStringLiteral("ExcludeName")), QStringLiteral("*.bak,\"alt kopie\""));
    EXPECT_EQ(config.attributeRules, QStringList{QStringLiteral("php,705")});
    // Without a proxy port setting, the effective proxy port is "21".
    EXPECT_EQ(config.effectiveProxyPort(), QStringLiteral("21"));
    // A BandLimit of 2 does not count as a band limit.
    EXPECT_FALSE(config.hasBandLimit());
    // Keys absent from the input take their defaults: port 21, timeout 60, check after loading on,
    // and a fixed dial-up entry text.
    EXPECT_EQ(config.port, 21);
    EXPECT_EQ(config.timeout, 60);
    EXPECT_TRUE(config.checkAfterLoading);
    EXPECT_EQ(config.dialUpEntry, QStringLiteral("asfasf"));

    ProjectSettings empty;
    EXPECT_EQ(ProjectConfig::read(empty, PasswordProtection()).asciiExtensions, QStringLiteral(","));
}

TEST(ProjectConfig, ParallelTransfersKeepOneWithoutTheKeyAndStayInRange)
{
    const struct
    {
        const char *stored;
        int connections;
    } cases[] = {{"", 1}, {"parallel=4\r\n", 4}, {"parallel=8\r\n", 8}, {"parallel=0\r\n", 1},
                 {"parallel=20\r\n", 8}, {"parallel=viele\r\n", 1}};
    for (const auto &c : cases) {
        ProjectSettings settings = settingsOf(c.stored);
        EXPECT_EQ(ProjectConfig::read(settings, PasswordProtection()).parallelTransfers, c.connections) << c.stored;
    }
    // New projects start with 4. The field check accepts 8 and refuses 9, and it matches the key
    // name without regard to case.
    EXPECT_EQ(projectfields::newProjectSettings().value(QStringLiteral("parallel")), QStringLiteral("4"));
    EXPECT_TRUE(projectfields::problem(QStringLiteral("parallel"), QStringLiteral("8")).isEmpty());
    EXPECT_FALSE(projectfields::problem(QStringLiteral("Parallel"), QStringLiteral("9")).isEmpty());
}

TEST(ProjectNames, RefusesWhatCannotNameAFolder)
{
    const QStringList existing = {QStringLiteral("Homepage")};
    struct Case
    {
        const char *name;
        const char *problemStart; // empty: accepted
    };
    // The existing name in another case is refused. "/", "\" and "?" are refused with the
    // character quoted. ".." is refused, and blanks alone ask for a name.
    const Case cases[] = {
        {"Vereinsseite", ""},
        {"homepage", "Ein Projekt unter diesem Namen existiert bereits!"},
        {"a/b", "Der Name enthält ungültige Zeichen \"/\"\nEs gelten die Regeln für Windows Dateinamen"},
        {"a\\b", "Der Name enthält ungültige Zeichen \"\\\""},
        {"wer?", "Der Name enthält ungültige Zeichen \"?\""},
        {"..", "Der Name \"..\" ist als Projektname nicht erlaubt"},
        {"  ", "Bitte geben Sie"},
    };
    for (const Case &c : cases) {
        const QString problem = projectnames::problem(QString::fromUtf8(c.name), existing, true);
        // An empty start means the name must be accepted; otherwise only the beginning of the
        // message is compared.
        if (*c.problemStart == 0)
            EXPECT_TRUE(problem.isEmpty()) << c.name << " -> " << problem.toStdString();
        else
            EXPECT_TRUE(problem.startsWith(QString::fromUtf8(c.problemStart))) << c.name << " -> " << problem.toStdString();
    }
    // With false as the third argument, a name equal to an existing one is not refused.
    EXPECT_EQ(projectnames::problem(QStringLiteral("homepage"), existing, false), QString());
    // Both given names count whatever their case, and the proposal comes out as "Projekt3".
    EXPECT_EQ(projectnames::proposal({QStringLiteral("projekt1"), QStringLiteral("Projekt2")}), QStringLiteral("Projekt3"));
}

} // namespace
