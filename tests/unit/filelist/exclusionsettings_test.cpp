/*
 * Tests exclusionsettings::storeTyped. It takes a key in any letter case plus typed text, stores
 * the normal form under the key's stored spelling and returns an empty string; otherwise it
 * returns a refusal text and leaves the key unset. Name lists come out sorted ignoring case, each
 * name once in its first spelling, joined by commas. Folders are resolved against the "root"
 * setting into full paths ending in "/", and anything not below the root is refused.
 */
#include "core/filelist/exclusionsettings.h"

#include "core/projects/projectsettings.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

TEST(ExclusionSettings, TypedValuesTakeTheEditorsNormalForm)
{
    struct Case
    {
        const char *name;
        const char *key;
        const char *typed;
        const char *storedKey;
        const char *stored;  // the stored value, or nullptr when refused
        const char *problem; // part of the refusal
    };
    const Case cases[] = {
        {"names sorted ignoring case, each once, ';' as ','", "excludename", "thumbs.db;*.BAK, *.bak \"a b.txt\"",
         "ExcludeName", "*.BAK,\"a b.txt\",thumbs.db", nullptr},
        {"an empty name list clears the rule", "ExcludeName", "", "ExcludeName", "", nullptr},
        {"folders below the root, full paths kept", "EXCLUDE", "cache,/site/tmp,bilder/alt/", "exclude",
         "/site/bilder/alt/,/site/cache/,/site/tmp/", nullptr},
        {"a folder above the root is refused", "exclude", "../anderswo", "exclude", nullptr, "nicht unter dem Stammordner"},
        {"the root itself is refused", "exclude", ".", "exclude", nullptr, "nicht unter dem Stammordner"},
        {"the root-file rule takes true and false", "norootfile", "TRUE", "NoRootFile", "true", nullptr},
        {"and nothing else", "NoRootFile", "ja", "NoRootFile", nullptr, "true und false"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectSettings settings;
        // Every case starts from fresh settings, with the root at "/site/" and the older
        // "ExcludeN" key set.
        settings.setString(QStringLiteral("root"), QStringLiteral("/site/"));
        settings.setString(QStringLiteral("ExcludeN"), QStringLiteral("alt.txt"));
        const QString problem =
            exclusionsettings::storeTyped(settings, QString::fromUtf8(c.key), QString::fromUtf8(c.typed));
        if (c.stored) {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            EXPECT_EQ(settings.value(QString::fromUtf8(c.storedKey)), QString::fromUtf8(c.stored));
        } else {
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << problem.toStdString();
            // A refusal must leave the key absent, not stored empty.
            EXPECT_FALSE(settings.contains(QString::fromUtf8(c.storedKey)));
        }
    }
}

TEST(ExclusionSettings, StoringNamesDropsTheOlderKeySoTheyAreRead)
{
    ProjectSettings settings;
    settings.setString(QStringLiteral("ExcludeN"), QStringLiteral("alt.txt"));
    // Only the newer key remains, and it holds the typed name unchanged.
    EXPECT_TRUE(exclusionsettings::storeTyped(settings, QStringLiteral("ExcludeName"), QStringLiteral("neu.txt")).isEmpty());
    EXPECT_FALSE(settings.contains(QStringLiteral("ExcludeN")));
    EXPECT_EQ(settings.value(QStringLiteral("ExcludeName")), QStringLiteral("neu.txt"));
}

} // namespace
