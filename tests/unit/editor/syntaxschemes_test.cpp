/*
 * Checks how a file extension picks a highlighting scheme, which extensions get a fixed-width
 * font, that each rule names a scheme shipped in data/syntax, and how the scheme files of a folder
 * are read into name, base name, highlighter and keywords.
 */
#include "core/editor/syntaxschemes.h"
#include "support/ftptestservers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

TEST(SyntaxSchemes, TheSchemeFollowsTheExtension)
{
    // Matching ignores case; an unknown or empty extension gives an empty name, and ".ph" is not
    // taken as a part of ".php".
    const std::pair<const char *, const char *> cases[] = {
        {".php4", "PHP in HTML"}, {".PHP", "PHP in HTML"}, {".phtml", "PHP in HTML"}, {".htm", "html"},
        {".SHTML", "html"},       {".js", "JavaScript"},   {".bas", "Visual Basic"},  {".cgi", "perl"},
        {".css", "Cascading Style Sheets, level 1"},       {".pas", "objectpascal"},  {".FTPLOG", "logbuffer"},
        {".ftpsnd", "logbuffer"}, {".txt", ""},            {".asc", ""},              {"", ""},
        {".ph", ""},
    };
    for (const auto &[extension, scheme] : cases)
        EXPECT_EQ(syntaxschemes::schemeNameFor(QLatin1String(extension)), QLatin1String(scheme)) << extension;
    // ".asc" and no extension use the fixed font while ".txt" does not, though none of the three
    // has a scheme.
    EXPECT_TRUE(syntaxschemes::usesFixedFont(QStringLiteral(".ASC")));
    EXPECT_TRUE(syntaxschemes::usesFixedFont(QString()));
    EXPECT_FALSE(syntaxschemes::usesFixedFont(QStringLiteral(".txt")));
}

TEST(SyntaxSchemes, EveryShippedExtensionRuleFindsItsSchemeFile)
{
    // The scheme files shipped in the source tree.
    const QString folder = test::sourceTreeFile(QStringLiteral("data/syntax"));
    QStringList names;
    for (const syntaxschemes::Scheme &scheme : syntaxschemes::list(folder)) {
        names.append(scheme.name);
        EXPECT_FALSE(scheme.highlighter.isEmpty()) << scheme.baseName.toStdString();
    }
    // Ties the extension rules to the shipped files: changing a scheme's Name line breaks this
    // check.
    for (const char *extension : {".pas", ".ftplog", ".js", ".vbs", ".htm", ".php", ".pl", ".css"})
        EXPECT_TRUE(names.contains(syntaxschemes::schemeNameFor(QLatin1String(extension)))) << extension;
}

TEST(SyntaxSchemes, ASchemeFileIsReadAndAnUnreadableOnePassedOver)
{
    QTemporaryDir dir;
    const auto write = [&](const char *name, const QByteArray &content) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    // The name comes from Name with spaces around '=' trimmed, the highlighter is lowercased, the
    // base name is the file name before its first dot, and repeated Keywords lines add to one list
    // split at spaces.
    write("php.de.sch", "# PHP\nName = PHP in HTML\nHighlighter=PHP\nKeywords=echo if\nKeywords= else\n");
    // A file without a Name line is left out of the list, not reported.
    write("kaputt.sch", "nur Text\n");
    const QList<syntaxschemes::Scheme> schemes = syntaxschemes::list(dir.path());
    ASSERT_EQ(schemes.size(), 1);
    EXPECT_EQ(schemes[0].name, QStringLiteral("PHP in HTML"));
    EXPECT_EQ(schemes[0].baseName, QStringLiteral("php"));
    EXPECT_EQ(schemes[0].highlighter, QStringLiteral("php"));
    EXPECT_EQ(schemes[0].keywords, QStringList({"echo", "if", "else"}));
    // A missing folder gives an empty list.
    EXPECT_TRUE(syntaxschemes::list(dir.filePath(QStringLiteral("fehlt"))).isEmpty());
}
