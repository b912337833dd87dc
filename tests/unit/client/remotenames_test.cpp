// Names and commands the user types in the client mode: which are refused before anything is
// sent, and the letter case change of server names.
#include "core/client/remotenames.h"
#include "core/client/typedcommand.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// refusalOf returns a non-empty text for a refused name. Refused are the empty name, . and .., any
// slash or backslash, and control characters: CR/LF, tab, NUL, DEL and the C1 code 0x85. Trailing
// blanks, umlauts, a leading dot and ... pass.
TEST(RemoteNames, TypedNamesThatCannotBeOneEntryOfTheFolderAreRefused)
{
    struct Case
    {
        QString name;
        bool refused;
    };
    const Case cases[] = {
        {QStringLiteral("bilder"), false},
        {QStringLiteral("Neuer Ordner "), false}, // blanks belong to the name
        {QStringLiteral("Größe.htm"), false},
        {QStringLiteral(".htaccess"), false},
        {QStringLiteral("..."), false},
        {QString(), true},
        {QStringLiteral("."), true},
        {QStringLiteral(".."), true},
        {QStringLiteral("a/b"), true},
        {QStringLiteral("../x"), true},
        {QStringLiteral("a\\b"), true},
        {QStringLiteral("a\r\nDELE index.htm"), true},
        {QStringLiteral("tab\tname"), true},
        {QStringLiteral("nul") + QChar(u'\0'), true},
        {QStringLiteral("del\x7f"), true},
        {QStringLiteral("c1") + QChar(char16_t(0x85)), true},
    };
    // A refused name is one whose refusal text is not empty.
    for (const Case &c : cases)
        EXPECT_EQ(!remotenames::refusalOf(c.name).isEmpty(), c.refused) << c.name.toStdString();
}

// Only ASCII A to Z and a to z change case. Ä, ß and ü stay as they are, and so do digits and
// punctuation.
TEST(RemoteNames, OnlyTheLettersAToZChangeTheirCase)
{
    struct Case
    {
        QString name;
        bool upper;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("Index.HTM"), false, QStringLiteral("index.htm")},
        {QStringLiteral("index.htm"), true, QStringLiteral("INDEX.HTM")},
        {QStringLiteral("ÄRGER.TXT"), false, QStringLiteral("Ärger.txt")},
        {QStringLiteral("straße-ü.gif"), true, QStringLiteral("STRAßE-ü.GIF")},
        {QStringLiteral("123_-.x"), true, QStringLiteral("123_-.X")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(remotenames::withLetterCase(c.name, c.upper), c.expected) << c.name.toStdString();
    // Mode and name go in unchanged after SITE CHMOD, blanks in the name included.
    EXPECT_EQ(remotenames::permissionCommand(QStringLiteral("644"), QStringLiteral("a b.htm")),
              QStringLiteral("SITE CHMOD 644 a b.htm"));
}

// SITE, help, NOOP, STAT and DELE pass. LIST, STOR, PASV, TYPE, CWD and QUIT are refused, also in
// lower case or after leading blanks. Any command holding CR or LF is refused, and so is one made
// only of blanks.
TEST(TypedCommand, CommandsThatWouldUnsettleTheConnectionAreRefused)
{
    struct Case
    {
        QString command;
        bool refused;
    };
    const Case cases[] = {
        {QStringLiteral("SITE CHMOD 644 index.htm"), false},
        {QStringLiteral("help"), false},
        {QStringLiteral("NOOP"), false},
        {QStringLiteral("STAT"), false},
        {QStringLiteral("DELE alt.htm"), false},
        {QStringLiteral("  list -la"), true},
        {QStringLiteral("stor x"), true},
        {QStringLiteral("PASV"), true},
        {QStringLiteral("type i"), true},
        {QStringLiteral("CWD /etc"), true},
        {QStringLiteral("QUIT"), true},
        {QStringLiteral("NOOP\r\nDELE index.htm"), true},
        {QStringLiteral("NOOP\nx"), true},
        {QStringLiteral("   "), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!typedcommand::refusalOf(c.command).isEmpty(), c.refused) << c.command.toStdString();
}

} // namespace
