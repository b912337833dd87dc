/*
 * Tests ExclusionNameList. splitInput breaks typed text into names. takeInput adds those names to
 * entries that stay sorted without regard to letter case, and a name already present in another
 * case is ticked instead of being added again. tickedNames returns the ticked names in entry
 * order.
 */
#include "core/filelist/exclusionnamelist.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

TEST(ExclusionNameList, SplitsTypedTextAtSemicolonsCommasAndBlanksUnlessQuoted)
{
    // Repeated or leading separators give no empty names, quotes keep blanks and commas inside one
    // name, and text of blanks only yields no names.
    const struct {
        const char *typed;
        QStringList names;
    } cases[] = {
        {"a;b", {"a", "b"}},
        {"  *.bak , thumbs.db  ", {"*.bak", "thumbs.db"}},
        {"alte datei.htm", {"alte", "datei.htm"}},
        {"\"alte datei.htm\";x", {"alte datei.htm", "x"}},
        {"\"a,b\"", {"a,b"}},
        {";;a,,;b;", {"a", "b"}},
        {"   ", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExclusionNameList::splitInput(QString::fromUtf8(c.typed)), c.names) << c.typed;
}

TEST(ExclusionNameList, AddsTypedNamesTickedAndSortedIgnoringCase)
{
    ExclusionNameList list({QStringLiteral("thumbs.db")});
    list.takeInput(QStringLiteral("Zeug;a"));
    ASSERT_EQ(list.entries().size(), 3u);
    EXPECT_EQ(list.entries()[0].name, QStringLiteral("a"));
    EXPECT_EQ(list.entries()[1].name, QStringLiteral("thumbs.db"));
    EXPECT_EQ(list.entries()[2].name, QStringLiteral("Zeug"));
    EXPECT_EQ(list.tickedNames(), (QStringList{"a", "thumbs.db", "Zeug"}));
}

TEST(ExclusionNameList, ANameInAnotherLetterCaseIsNotAddedAgainButTicked)
{
    ExclusionNameList list({QStringLiteral("Thumbs.db"), QStringLiteral("*.bak")});
    // Row 1 is "Thumbs.db", because "*" sorts before letters.
    list.setTicked(1, false);
    EXPECT_EQ(list.tickedNames(), QStringList{QStringLiteral("*.bak")});
    list.takeInput(QStringLiteral("thumbs.DB"));
    ASSERT_EQ(list.entries().size(), 2u);
    EXPECT_EQ(list.entries()[1].name, QStringLiteral("Thumbs.db"));
    EXPECT_EQ(list.tickedNames(), (QStringList{"*.bak", "Thumbs.db"}));
}

} // namespace
