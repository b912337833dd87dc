// SFTP names become listing entries the way MLSD lines of the same facts do.
#include "core/sftp/sftpfolderreader.h"

#include <gtest/gtest.h>

using namespace loftwing;
using namespace loftwing::sftp;

namespace {

SftpNameEntry nameOf(const QString &name, quint32 mode, qint64 size, qint64 modified)
{
    SftpNameEntry entry;
    entry.name = name;
    entry.rawName = name.toUtf8();
    entry.longName = QStringLiteral("-rw-r--r--    1 u g %1 Jan  1 00:00 ").arg(size) + name;
    entry.attributes.permissions = mode;
    entry.attributes.hasPermissions = mode != 0;
    entry.attributes.size = size;
    entry.attributes.modified = modified;
    return entry;
}

TEST(SftpListingEntry, NamesBecomeEntriesAsMachineListingsDo)
{
    const ftp::ListingReference reference{2026, QDate(2026, 12, 14), QTimeZone::utc()};
    struct Case
    {
        const char *what;
        SftpNameEntry name;
        QString expectedName;
        bool folder;
        bool link;
        qint64 size;
        QString date;
        QString attributes;
    };
    const Case cases[] = {
        {"file", nameOf(QStringLiteral("index.html"), 0100644, 4096, 1700000000), QStringLiteral("index.html"), false,
         false, 4096, QStringLiteral("14.11.2023-22:13"), QStringLiteral("rw- r-- r--")},
        {"folder", nameOf(QStringLiteral("bilder"), 040755, 4096, 0), QStringLiteral("bilder"), true, false, 0,
         QStringLiteral("01.01.1970-00:00"), QStringLiteral("rwx r-x r-x")},
        {"link", nameOf(QStringLiteral("www"), 0120777, 1, -1), QStringLiteral("www"), false, true, 1, QString(),
         QStringLiteral("rwx rwx rwx")},
        {"blanks and UTF-8", nameOf(QStringLiteral("  Grüße  an alle.txt"), 0100600, 5000000000LL, -1),
         QStringLiteral("  Grüße  an alle.txt"), false, false, 5000000000LL, QString(), QStringLiteral("rw- --- ---")},
        {"a name no folder may hold passes for the walk to judge", nameOf(QStringLiteral("../x"), 0100644, 1, -1),
         QStringLiteral("../x"), false, false, 1, QString(), QStringLiteral("rw- r-- r--")},
        {"no attributes", nameOf(QStringLiteral("nackt"), 0, -1, -1), QStringLiteral("nackt"), false, false, -1,
         QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ListingEntry> entry = listingEntryOf(c.name, reference);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->name, c.expectedName);
        EXPECT_EQ(entry->isFolder, c.folder);
        EXPECT_EQ(entry->isLink, c.link);
        EXPECT_EQ(entry->size, c.size);
        EXPECT_EQ(entry->dateText, c.date);
        EXPECT_EQ(entry->attributes, c.attributes);
    }
    EXPECT_FALSE(listingEntryOf(nameOf(QString(), 0100644, 1, -1), reference).has_value());
}

} // namespace
