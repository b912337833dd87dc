// Which server names may become local paths, and where they land.
#include "core/client/downloadpaths.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// A name is usable only as one plain path component. It is refused if it is empty, . or .., holds
// a slash or backslash, or holds a control character such as NUL, newline, escape or DEL. Blanks,
// umlauts, a leading dot and ... are allowed.
TEST(DownloadPaths, OnlyPlainNamesBecomeLocalNames)
{
    const struct
    {
        QString name;
        bool usable;
    } cases[] = {
        {"index.htm", true},
        {QStringLiteral("Grüße an alle.txt"), true},
        {" blanks ", true},
        {"...", true},
        {".htaccess", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"a/b", false},
        {"a\\b", false},
        {QString("nul") + QChar(u'\0'), false},
        {"neue\nzeile", false},
        {"farbe\x1b[31m", false},
        {QString("del") + QChar(0x7F), false},
    };
    // Failures print the name through shownName, so control characters show escaped in the test
    // output.
    for (const auto &c : cases)
        EXPECT_EQ(downloadpaths::isUsableLocalName(c.name), c.usable) << downloadpaths::shownName(c.name).toStdString();
}

// A server path maps below the target only when it lies inside serverFolder; a trailing slash on
// either folder makes no difference. Any ., .. or empty component, a backslash, a control
// character, the folder itself, or a sibling that only shares its prefix (wwwx) gives nullopt.
TEST(DownloadPaths, ServerPathsLandInsideTheTarget)
{
    const struct
    {
        QString target;
        QString serverFolder;
        QString serverPath;
        std::optional<QString> local;
    } cases[] = {
        {"/tmp/ziel", "/www", "/www/a.htm", QString("/tmp/ziel/a.htm")},
        {"/tmp/ziel/", "/www/", "/www/bilder 1/ü.gif", QString("/tmp/ziel/bilder 1/ü.gif")},
        {"/", "/", "/a/b", QString("/a/b")},
        {"/tmp/ziel", "/www", "/www/../etc/passwd", std::nullopt},
        {"/tmp/ziel", "/www", "/www/a/./b", std::nullopt},
        {"/tmp/ziel", "/www", "/www//b", std::nullopt},
        {"/tmp/ziel", "/www", "/www/", std::nullopt},
        {"/tmp/ziel", "/www", "/wwwx/a", std::nullopt},
        {"/tmp/ziel", "/www", "/other/a", std::nullopt},
        {"/tmp/ziel", "/www", "/www/a\\..\\..\\b", std::nullopt},
        {"/tmp/ziel", "/www", "/www/zeile\nneu", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(downloadpaths::localPathBelow(c.target, c.serverFolder, c.serverPath), c.local)
            << c.serverPath.toStdString();
}

TEST(DownloadPaths, ControlCharactersAreShownEscaped)
{
    // Each control character becomes a backslash, x and two lowercase hex digits of its code:
    // newline gives \x0a and escape gives \x1b.
    EXPECT_EQ(downloadpaths::shownName(QStringLiteral("a\nb\x1b")), QStringLiteral("a\\x0ab\\x1b"));
}

} // namespace
