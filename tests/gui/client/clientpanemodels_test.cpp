/*
 * Checks the two models behind the client's file and server folder panes, fed from a parsed FTP
 * LIST text. The file pane test parses kListing with readListing against a fixed reference, keeps
 * only the file entries through filesOf, then drives FilePaneModel through setRows, sort and clear
 * and reads the results back one column at a time. A second test times a fill and two sorts of ten
 * thousand rows. The server folder test passes the same parser's entries to ServerFolderModel with
 * different folder paths and checks which dot rows appear, how they are captioned and how a date
 * sort orders them.
 */
#include "core/ftp/listingparser.h"
#include "gui/client/filepanemodel.h"
#include "gui/client/serverfoldermodel.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Every readListing call gets this same reference, so parsing does not depend on the day the tests
// run; the date order expected below rests on it.
const ftp::ListingReference kReference{2007, QDate(2007, 5, 1), QTimeZone::utc()};

// A server folder as LIST gives it: two folders, the "." line, four files.
const QByteArray kListing = "total 24\r\n"
                            "drwxr-xr-x   5 web users     4096 Mar 10 14:05 .\r\n"
                            "drwxr-xr-x   9 web users     4096 Jan  2  2006 ..\r\n"
                            "drwxr-xr-x   2 web users     4096 Apr 30 09:00 bilder\r\n"
                            "drwx------   2 web users     4096 Dec 24  2005 Archiv\r\n"
                            "-rw-r--r--   1 web users      900 Mar 10 14:05 index.htm\r\n"
                            "-rw-r--r--   1 web users    12000 Feb  1  2007 Zeitung.pdf\r\n"
                            "-rw-r--r--   1 web users     2048 Apr 30 08:59 a b.gif\r\n"
                            "-rw-------   1 web users       10 Mar 10 14:04 .htaccess\r\n";

// Gathers the display text of one column for every row, top to bottom, so a whole sort order can
// be compared as one list. An empty model gives an empty list.
QStringList column(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

// Drops every folder entry and keeps the parser's order. Of kListing's lines, ".", "..", bilder
// and Archiv are folders, so four file rows remain.
QList<FilePaneRow> filesOf(const ftp::ListingReadResult &listing)
{
    QList<FilePaneRow> rows;
    for (const ftp::ListingEntry &entry : listing.entries) {
        if (!entry.isFolder)
            rows.append({entry.name, entry.dateText, entry.sizeText, entry.attributes});
    }
    return rows;
}

TEST(FilePaneModel, SortsAParsedListingByEachColumnAndCaptionsTheCount)
{
    FilePaneModel model(4);
    model.setRows(filesOf(ftp::readListing(kListing, kReference)));
    // The first header shows the row count after its caption, so the four files give "Dateien
    // 4".
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Dateien    4"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Größe"));
    // Newest first traced: a b.gif (Apr 30 08:59), index.htm (Mar 10 14:05), .htaccess (Mar 10
    // 14:04), Zeitung.pdf (Feb 1 2007).
    EXPECT_EQ(column(model, 0), (QStringList{"a b.gif", "index.htm", ".htaccess", "Zeitung.pdf"}))
        << "a new list sorts by date, newest first";

    struct Case
    {
        int column;
        Qt::SortOrder order;
        QStringList names;
    };
    // All cases sort the same model in place, so each starts from the order the case before it
    // left. For column 3, the expected names are exactly the previous case's descending size
    // order.
    const Case cases[] = {
        {1, Qt::AscendingOrder, {"Zeitung.pdf", ".htaccess", "index.htm", "a b.gif"}},
        // The longer size text is the larger: 12.000 after 2.048 and 900.
        {2, Qt::AscendingOrder, {".htaccess", "index.htm", "a b.gif", "Zeitung.pdf"}},
        {2, Qt::DescendingOrder, {"Zeitung.pdf", "a b.gif", "index.htm", ".htaccess"}},
        // Attributes do not order; the rows stay as they were.
        {3, Qt::AscendingOrder, {"Zeitung.pdf", "a b.gif", "index.htm", ".htaccess"}},
    };
    for (const Case &c : cases) {
        model.sort(c.column, c.order);
        EXPECT_EQ(column(model, 0), c.names) << c.column;
    }
    // Names follow the locale; descending is the exact reverse.
    model.sort(0, Qt::AscendingOrder);
    // The locale order itself is not spelled out. The test only requires that descending reverses
    // it.
    QStringList byName = column(model, 0);
    model.sort(0, Qt::DescendingOrder);
    std::reverse(byName.begin(), byName.end());
    EXPECT_EQ(column(model, 0), byName);
    // Eleven characters means nine flag letters in three groups split by two spaces.
    EXPECT_EQ(model.index(0, 3).data().toString().size(), 11) << "attributes as rwx r-x r-x";

    // A refill keeps the column and direction.
    model.sort(2, Qt::DescendingOrder);
    model.setRows(filesOf(ftp::readListing(kListing, kReference)));
    // Zeitung.pdf (12000 bytes) is first only if the refilled rows are sorted again by size,
    // descending.
    EXPECT_EQ(column(model, 0).first(), QStringLiteral("Zeitung.pdf"));
    // A name with a newline and an escape character, empty date and attributes, and size "1".
    model.setRows({{QStringLiteral("a\nb\x1b.htm"), {}, QStringLiteral("1"), {}}});
    EXPECT_FALSE(model.index(0, 0).data().toString().contains(u'\n')) << "control characters shown escaped";
    // row() returns the stored row, so the raw name stays available for server requests while only
    // the shown text is escaped.
    EXPECT_EQ(model.row(0).name, QStringLiteral("a\nb\x1b.htm")) << "the name itself stays for requests";
    // After clear the count in the caption drops to zero.
    model.clear();
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Dateien    0"));
}

TEST(FilePaneModel, TenThousandRowsFillAndSortQuickly)
{
    QList<FilePaneRow> rows;
    for (int i = 0; i < 10000; ++i)
        rows.append({QStringLiteral("datei%1.htm").arg(i), QStringLiteral("%1.03.2007-14:05").arg(1 + i % 28, 2, 10, QChar(u'0')),
                     QString::number(i * 37), QStringLiteral("rw- r-- r--")});
    FilePaneModel model(4);
    QElapsedTimer timer;
    timer.start();
    model.setRows(rows);
    model.sort(0, Qt::AscendingOrder);
    model.sort(2, Qt::DescendingOrder);
    // The one-second bound covers setRows and both sorts together.
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(model.rowCount(), 10000);
}

TEST(ServerFolderModel, DotRowsFollowTheFolderAndTheListing)
{
    struct Case
    {
        const char *name;
        QByteArray listing;
        const char *folder;
        QStringList names;
        QString currentAttributes;
    };
    // A single folder line with neither a "." nor a ".." line, so any dot rows must come from the
    // model itself.
    const QByteArray bare = "drwxr-xr-x   2 web users     4096 Apr 30 09:00 bilder\r\n";
    // Only folders appear, so kListing's four files never show. The current-folder row takes its
    // attributes from the listing's "." line (drwxr-xr-x gives rwx r-x r-x), and stays empty when
    // the listing has no such line.
    const Case cases[] = {
        {"the root has no row up", bare, "/", {".", "bilder"}, {}},
        {"rows made when the listing has neither", bare, "/www", {".", "..", "bilder"}, {}},
        {"the listing's lines, once each", kListing, "/www", {".", "..", "Archiv", "bilder"}, QStringLiteral("rwx r-x r-x")},
        {"the root even when the server lists ..", kListing, "/", {".", "Archiv", "bilder"}, QStringLiteral("rwx r-x r-x")},
    };
    for (const Case &c : cases) {
        ServerFolderModel model;
        // Each case builds a fresh model, so no rows carry over between cases.
        model.setListing(ftp::readListing(c.listing, kReference).entries, QLatin1String(c.folder));
        EXPECT_EQ(column(model, 0), c.names) << c.name;
        // Row 0 is always the "." row, captioned as the current folder.
        EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Aktueller Ordner")) << c.name;
        EXPECT_EQ(model.index(0, 2).data().toString(), c.currentAttributes) << c.name;
        // rowOf gives a negative row when no ".." row exists, as for the root, so the caption
        // check runs only where the row is shown.
        const int up = model.rowOf(QStringLiteral(".."));
        if (up >= 0) {
            EXPECT_EQ(model.index(up, 1).data().toString(), QStringLiteral("Ordner höher")) << c.name;
        }
    }

    ServerFolderModel model;
    model.setListing(ftp::readListing(kListing, kReference).entries, QStringLiteral("/www"));
    model.setSortKey(ServerFolderModel::SortKey::Date);
    // The dot rows stay on top. bilder (Apr 30 2007) comes before Archiv (Dec 24 2005).
    EXPECT_EQ(column(model, 0), (QStringList{".", "..", "bilder", "Archiv"})) << "newest first";
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Server Ordner"));
}

} // namespace
