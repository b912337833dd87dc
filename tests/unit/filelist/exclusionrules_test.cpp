/*
 * Tests the name-pattern helpers and ExclusionRules. namepatterns::prepare turns stored pattern
 * text into a trimmed, lower-cased, sorted list without duplicates. As the cases show, a pattern
 * with no dot, such as "temp" or "*bak", is then used as "*temp*" or "*bak*", while a pattern with
 * a dot must match the whole name. Matching ignores letter case and understands "*" and "?".
 */
#include "core/filelist/exclusionrules.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

TEST(NamePatterns, PreparationAndMatching)
{
    struct Case
    {
        const char *patterns; // the stored comma text
        const char *name;
        bool excluded;
    };
    const Case cases[] = {
        {"temp", "mytemp.html", true},          // used as *temp*
        {"temp", "TEMPLATE.css", true},
        {"*.bak", "x.bak", true},
        {"*.bak", "x.bak.txt", false},
        {"thumbs.db", "Thumbs.DB", true},
        {"thumbs.db", "thumbs.db.old", false},
        {"*bak", "bakery.htm", true},           // used as *bak*
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*.*", "README", false},
        {"*.*", "index.html", true},
        {"*", "index.html", false},             // a list holding "*" excludes nothing
        {"*.bak,*", "x.bak", false},
        {"", "x.bak", false},
        {"*.bak;*.tmp", "y.TMP", true},
        {"\"mit blank\"", "mit blank", false},  // quotes stay part of the pattern
        {"_vti", "_vti_cnf", true},
        {"index.htm?", "index.html", true},
        {"index.htm?", "index.htm", false},
    };
    for (const Case &c : cases) {
        const QStringList prepared = namepatterns::prepare(QString::fromUtf8(c.patterns));
        // A name counts as excluded only when excludesNothing is false for the list and some
        // pattern matches; this is why a list holding "*" excludes nothing.
        const bool excluded = !namepatterns::excludesNothing(prepared)
                           && namepatterns::matchesAny(QString::fromUtf8(c.name), prepared);
        EXPECT_EQ(excluded, c.excluded) << c.patterns << " / " << c.name;
    }
    EXPECT_EQ(namepatterns::prepare(QStringLiteral("*bak, Temp ,*.BAK,temp")),
              (QStringList{QStringLiteral("*.bak"), QStringLiteral("*bak*"), QStringLiteral("*temp*")}));
    // Matching does not backtrack: "*" stops at the first "ab" in "abab", and the mask then ends
    // with "ab" still left over.
    EXPECT_FALSE(namepatterns::matchMask(u"abab", u"*ab")) << "the literal binds to its first occurrence";
    EXPECT_TRUE(namepatterns::matchMask(u"xab", u"*ab"));
    EXPECT_FALSE(namepatterns::matchMask(u"x", u"*.*"));
    EXPECT_TRUE(namepatterns::matchMask(u"a.b", u"*.*"));
}

TEST(ExclusionRules, FoldersMatchIgnoringCaseAndEmptyNamesAreExcluded)
{
    // The two folder spellings collapse into one, and a folder rule covers that exact path only,
    // not the folders below it.
    const ExclusionRules rules({QStringLiteral("/site/Intern/"), QStringLiteral("/site/intern/")},
                               {QStringLiteral("*.bak")}, true);
    EXPECT_EQ(rules.excludedFolders().size(), 1);
    EXPECT_TRUE(rules.folderExcluded(QStringLiteral("/site/INTERN/")));
    EXPECT_FALSE(rules.folderExcluded(QStringLiteral("/site/intern/unter/")));
    EXPECT_TRUE(rules.nameExcluded(u"a.BAK"));
    EXPECT_TRUE(rules.nameExcluded(u""));
    EXPECT_FALSE(ExclusionRules({}, {}, false).nameExcluded(u"a.bak"));
}

} // namespace
