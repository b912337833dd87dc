/*
 * Unit tests for converting between a permission text of three space-separated letter groups, such
 * as "rwx r-x r-x", and a three-digit octal code, and for the single-flag boxes that read and
 * write one letter. The octal table takes each typed code through permissionTextFromOctal, reads
 * the text back with octalFromPermissionText, and checks ownerKeepsFolderAccess on the shown code,
 * so the three calls are tested as one chain. The other tests fix how flags map to characters past
 * the separating spaces.
 */
#include "core/base/unixattributes.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Each line: what the user typed into the octal field, the permission text before, the text it
// becomes, the code the field then shows and whether a folder keeps its owner's access.
struct OctalCase
{
    const char *name;
    const char *typed;
    const char *before;
    const char *after;
    // The code read back from after; it differs from typed when input was padded, cut or had
    // non-octal digits.
    const char *shown;
    bool folderAccess;
};

// Typed input is trimmed and only its first three characters count, so "0755" gives 0, 7, 5. A
// non-octal character such as 8, 9 or a becomes 0 for its group. Short input is padded on the
// right, so "6" gives 600. The before text is always replaced, even the short "rw".
const OctalCase kOctalCases[] = {
    {"web page", "644", "--- --- ---", "rw- r-- r--", "644", true},
    {"script", "755", "rw- r-- r--", "rwx r-x r-x", "755", true},
    {"everything", "777", "--- --- ---", "rwx rwx rwx", "777", true},
    {"nothing", "000", "rwx rwx rwx", "--- --- ---", "000", false},
    {"not octal and too short", "9", "rwx r-x r-x", "--- --- ---", "000", false},
    {"leading zero is the first digit", "0755", "--- --- ---", "--- rwx r-x", "075", false},
    {"blanks around are trimmed", "  640 ", "--- --- ---", "rw- r-- ---", "640", true},
    {"one digit", "6", "rwx rwx rwx", "rw- --- ---", "600", true},
    {"two digits", "75", "--- --- rwx", "rwx r-x ---", "750", true},
    {"bad middle digit", "7a5", "--- --- ---", "rwx --- r-x", "705", true},
    {"eight is not octal", "787", "--- --- ---", "rwx --- rwx", "707", true},
    {"empty field", "", "rw- r-- r--", "--- --- ---", "000", false},
    {"folder readable by owner only", "500", "--- --- ---", "r-x --- ---", "500", false},
    {"short text is completed", "711", "rw", "rwx --x --x", "711", true},
};

TEST(UnixAttributes, OctalFieldRewritesTheTextAndComesBackAsThreeDigits)
{
    for (const OctalCase &c : kOctalCases) {
        const QString typed = QString::fromLatin1(c.typed);
        const QString text = unixattributes::permissionTextFromOctal(typed, QString::fromLatin1(c.before));
        EXPECT_EQ(text, QString::fromLatin1(c.after)) << c.name;
        EXPECT_EQ(unixattributes::octalFromPermissionText(text), QString::fromLatin1(c.shown)) << c.name;
        // The folder check looks at the field as shown after the code was taken.
        EXPECT_EQ(unixattributes::ownerKeepsFolderAccess(QString::fromLatin1(c.shown)), c.folderAccess) << c.name;
    }
}

TEST(UnixAttributes, BoxesFollowTheLettersAtTheirPlaces)
{
    const QString text = QStringLiteral("rw- r-x --x");
    // Flags 0 to 8 run owner r, w, x, then group, then others; "rw- r-x --x" is therefore 6, 5, 1,
    // giving "651".
    const bool expected[unixattributes::kFlagCount] = {true, true, false, true, false, true, false, false, true};
    for (int flag = 0; flag < unixattributes::kFlagCount; ++flag)
        EXPECT_EQ(unixattributes::isFlagSet(text, flag), expected[flag]) << flag;
    EXPECT_EQ(unixattributes::octalFromPermissionText(text), QStringLiteral("651"));

    // A letter at the wrong place does not count, nor does a text too short for the place.
    EXPECT_FALSE(unixattributes::isFlagSet(QStringLiteral("w-- --- ---"), 0));
    // Flag 4 sits at character 5, beyond the end of "rwx", so it reads as not set.
    EXPECT_FALSE(unixattributes::isFlagSet(QStringLiteral("rwx"), 4));
    EXPECT_EQ(unixattributes::octalFromPermissionText(QString()), QStringLiteral("000"));
    // Text that is empty or holds no letters reads as all zeros.
    EXPECT_EQ(unixattributes::octalFromPermissionText(QStringLiteral(".")), QStringLiteral("000"));
}

TEST(UnixAttributes, ABoxWritesItsLetterOrDashAtItsPlace)
{
    struct Case
    {
        const char *before;
        int flag;
        bool set;
        const char *after;
    };
    // A set flag writes its own letter, r, w or x by its position in the group, and a cleared flag
    // writes '-'. An empty text is first completed to the full dash form.
    const Case cases[] = {
        {"--- --- ---", 0, true, "r-- --- ---"}, {"--- --- ---", 4, true, "--- -w- ---"},
        {"--- --- ---", 8, true, "--- --- --x"}, {"rwx rwx rwx", 1, false, "r-x rwx rwx"},
        {"rwx rwx rwx", 6, false, "rwx rwx -wx"}, {"", 2, true, "--x --- ---"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(unixattributes::withFlag(QString::fromLatin1(c.before), c.flag, c.set), QString::fromLatin1(c.after))
            << c.before << " " << c.flag;
    }
    // The place is flag + flag / 3, skipping one space per finished group: 3 gives 4 and 8 gives
    // 10.
    EXPECT_EQ(unixattributes::flagPlace(0), 0);
    EXPECT_EQ(unixattributes::flagPlace(3), 4);
    EXPECT_EQ(unixattributes::flagPlace(8), 10);
    // The leading zero is kept as the first digit rather than dropped.
    EXPECT_EQ(unixattributes::readOctalCode(QStringLiteral("0755")), (std::array<int, 3>{0, 7, 5}));
    EXPECT_EQ(unixattributes::emptyPermissionText(), QStringLiteral("--- --- ---"));
}

TEST(UnixAttributes, FolderAccessNeedsAFirstDigitOfAtLeastSix)
{
    // Only the first character is checked, so "6" and even the non-octal "9" pass. A leading blank
    // is not trimmed here, so " 755" fails, as do "555", "" and "x".
    for (const char *code : {"600", "644", "700", "777", "6", "9"})
        EXPECT_TRUE(unixattributes::ownerKeepsFolderAccess(QString::fromLatin1(code))) << code;
    for (const char *code : {"", "555", "077", " 755", "x"})
        EXPECT_FALSE(unixattributes::ownerKeepsFolderAccess(QString::fromLatin1(code))) << code;
}

} // namespace
