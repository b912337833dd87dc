/*
 * Checks that trusted certificate fingerprints are kept once and in the order added, with the
 * first spelling kept. Fingerprints are compared without regard to case or colons, and blank ones
 * are refused. They also survive a round trip through the settings bytes into ProjectConfig.
 */
#include "core/projects/passwordprotection.h"
#include "core/projects/projectconfig.h"
#include "core/projects/projectsettings.h"
#include "core/projects/trustedcertificates.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

TEST(TrustedCertificates, AFingerprintIsKeptOnceWhateverItsSpellingAndReachesTheConfig)
{
    ProjectSettings settings = ProjectSettings::fromBytes("url=ftp.example.org\r\n");
    EXPECT_TRUE(trustedcertificates::add(settings, QStringLiteral("AB:CD:EF")));
    // "abcdef" matches "AB:CD:EF" once colons and case are ignored, so add returns false and
    // nothing is added.
    EXPECT_FALSE(trustedcertificates::add(settings, QStringLiteral("abcdef"))) << "same print, other spelling";
    EXPECT_FALSE(trustedcertificates::add(settings, QStringLiteral("  ")));
    EXPECT_TRUE(trustedcertificates::add(settings, QStringLiteral("12:34")));
    EXPECT_EQ(trustedcertificates::read(settings), QStringList({"AB:CD:EF", "12:34"}));

    // Stored with the other settings and read back with the project.
    ProjectSettings reread = ProjectSettings::fromBytes(settings.toBytes());
    EXPECT_EQ(reread.value(QStringLiteral("url")), QStringLiteral("ftp.example.org"));
    const ProjectConfig config = ProjectConfig::read(reread, PasswordProtection());
    EXPECT_EQ(config.trustedFingerprints, QStringList({"AB:CD:EF", "12:34"}));
}

} // namespace
