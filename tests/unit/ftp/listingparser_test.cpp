// The listing parser as a catalogue of lines: one named case per line form, read against a fixed
// day (1 May 2007) so that the year rules can be seen.
#include "core/ftp/listingparser.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

using namespace loftwing::ftp;
using Outcome = ParsedListingLine::Outcome;

namespace {

ListingReference mayDay2007()
{
    return {2007, QDate(2007, 5, 1), QTimeZone::utc()};
}

struct LineCase
{
    const char *title;
    const char *line; // UTF-8
    Outcome outcome;
    const char *name;
    const char *date;
    const char *sizeText;
    qint64 size;
    const char *attributes;
    bool folder;
    bool link;
};

void PrintTo(const LineCase &lineCase, std::ostream *os)
{
    *os << lineCase.title;
}

// A DOS line with its name starting in column 40.
QString dosLine(const QString &front, const QString &name)
{
    EXPECT_LT(front.size(), 39) << front.toStdString();
    return front.leftJustified(39, u' ') + name;
}

class ListingLineCatalogue : public testing::TestWithParam<LineCase>
{
};

void expectEntry(const ParsedListingLine &parsed, const LineCase &expected)
{
    ASSERT_EQ(parsed.outcome, expected.outcome);
    if (expected.outcome != Outcome::Entry)
        return;
    const ListingEntry &entry = parsed.entry;
    EXPECT_EQ(entry.name, QString::fromUtf8(expected.name));
    EXPECT_EQ(entry.dateText, QString::fromUtf8(expected.date));
    EXPECT_EQ(entry.sizeText, QString::fromUtf8(expected.sizeText));
    EXPECT_EQ(entry.size, expected.size);
    EXPECT_EQ(entry.attributes, QString::fromUtf8(expected.attributes));
    EXPECT_EQ(entry.isFolder, expected.folder);
    EXPECT_EQ(entry.isLink, expected.link);
}

TEST_P(ListingLineCatalogue, ReadsTheLine)
{
    const LineCase &lineCase = GetParam();
    expectEntry(parseListingLine(QString::fromUtf8(lineCase.line), mayDay2007()), lineCase);
}

const LineCase kUnixLines[] = {
    {"folder with time", "drwxr-xr-x   2 web      users        4096 Mar 10 14:05 images", Outcome::Entry, "images",
     "10.03.2007-14:05", "4.096", 4096, "rwx r-x r-x", true, false},
    {"file with year", "-rw-r--r--   1 web      users       12345 Dec 24  2006 index.htm", Outcome::Entry,
     "index.htm", "24.12.2006-00:00", "12.345", 12345, "rw- r-- r--", false, false},
    {"time that would lie after today goes to last year",
     "-rw-r--r--   1 web      users       12345 Dec 24 10:00 index.htm", Outcome::Entry, "index.htm",
     "24.12.2006-10:00", "12.345", 12345, "rw- r-- r--", false, false},
    {"a given year after today is corrected too", "-rw-r--r--   1 web      users         100 Jan  5  2030 neu.htm",
     Outcome::Entry, "neu.htm", "05.01.2006-00:00", "100", 100, "rw- r-- r--", false, false},
    {"today itself stays", "-rw-r--r--   1 web      users         100 May  1 08:00 heute.htm", Outcome::Entry,
     "heute.htm", "01.05.2007-08:00", "100", 100, "rw- r-- r--", false, false},
    {"German month Mär", "-rw-r--r--   1 web      users         100 Mär  3 09:00 maerz.txt", Outcome::Entry,
     "maerz.txt", "03.03.2007-09:00", "100", 100, "rw- r-- r--", false, false},
    {"German month Mai", "-rw-r--r--   1 web      users         100 Mai  2  2006 mai.txt", Outcome::Entry,
     "mai.txt", "02.05.2006-00:00", "100", 100, "rw- r-- r--", false, false},
    {"German month Okt, capitals", "-rw-r--r--   1 web      users         100 OKT 31  2006 okt.txt",
     Outcome::Entry, "okt.txt", "31.10.2006-00:00", "100", 100, "rw- r-- r--", false, false},
    {"inner blank", "-rw-r--r--   1 web      users         100 Mar 10 14:05 my file.htm", Outcome::Entry,
     "my file.htm", "10.03.2007-14:05", "100", 100, "rw- r-- r--", false, false},
    {"trailing blanks stay", "-rw-r--r--   1 web      users         100 Mar 10 14:05 spaces.htm  ",
     Outcome::Entry, "spaces.htm  ", "10.03.2007-14:05", "100", 100, "rw- r-- r--", false, false},
    {"link of size 0 is a folder", "lrwxrwxrwx   1 web      users           0 Mar 10 14:05 cgi", Outcome::Entry,
     "cgi", "10.03.2007-14:05", "0", 0, "rwx rwx rwx", true, true},
    {"link of another size is a file named with its target",
     "lrwxrwxrwx   1 web      users          11 Mar 10 14:05 www -> public_html", Outcome::Entry,
     "www -> public_html", "10.03.2007-14:05", "11", 11, "rwx rwx rwx", false, true},
    {"dot is a folder", "drwxr-xr-x   2 web      users        4096 Mar 10 14:05 .", Outcome::Entry, ".",
     "10.03.2007-14:05", "4.096", 4096, "rwx r-x r-x", true, false},
    {"dot-dot on a file line is a folder", "-rw-r--r--   2 web      users        4096 Mar 10 14:05 ..",
     Outcome::Entry, "..", "10.03.2007-14:05", "4.096", 4096, "rw- r-- r--", true, false},
    {"an owner named after a month: the table's first word decides",
     "-rw-r--r--   1 may      users         100 Jan 10 14:05 x.htm", Outcome::Entry, "x.htm", "10.01.2007-14:05",
     "100", 100, "rw- r-- r--", false, false},
    {"an owner named jan takes the date scan with it and leaves too few fields",
     "-rw-r--r--   1 jan      users         100 May 10 14:05 x.htm", Outcome::Skipped, "", "", "", 0, "", false,
     false},
    {"sizes beyond 32 bits", "-rw-r--r--   1 web      users  5368709120 Mar 10 14:05 dvd.iso", Outcome::Entry,
     "dvd.iso", "10.03.2007-14:05", "5.368.709.120", 5368709120LL, "rw- r-- r--", false, false},
    {"a size that is not a number reads as 0", "-rw-r--r--   1 web      users         abc Mar 10 14:05 x.htm",
     Outcome::Entry, "x.htm", "10.03.2007-14:05", "0", 0, "rw- r-- r--", false, false},
    {"no month word: unrecognised", "-rw-r--r--   1 web      users         100 Foo 10 14:05 x.htm",
     Outcome::Unrecognised, "", "", "", 0, "", false, false},
    {"fewer than seven fields: skipped", "-rw-r--r-- 1 Mar 10 14:05 x.htm", Outcome::Skipped, "", "", "", 0, "",
     false, false},
    {"nothing after the time: skipped", "drwxr-xr-x   2 web      users        4096 Mar 10 14:05", Outcome::Skipped,
     "", "", "", 0, "", false, false},
    {"a line of neither form", "total 1234567890123456789", Outcome::Skipped, "", "", "", 0, "", false, false},
};
INSTANTIATE_TEST_SUITE_P(Unix, ListingLineCatalogue, testing::ValuesIn(kUnixLines));

TEST(ListingLineCatalogue, FieldsAreCountedFromTheScanNotGuessed)
{
    // A month word without a day: the scan takes the next two fields as day and year, and a date
    // text whose numbers form no date is left as it was built.
    const ParsedListingLine parsed =
        parseListingLine(u"-rw-r--r--   1 web users 100 Mar 2040 x y z", mayDay2007());
    ASSERT_EQ(parsed.outcome, Outcome::Entry);
    EXPECT_EQ(parsed.entry.name, QStringLiteral("y z"));
    EXPECT_EQ(parsed.entry.dateText, QStringLiteral("2040.03.x-00:00"));
}

struct DosCase
{
    const char *title;
    const char *front;
    const char *name;
    Outcome outcome;
    const char *date;
    const char *sizeText;
    qint64 size;
    bool folder;
};

void PrintTo(const DosCase &dosCase, std::ostream *os)
{
    *os << dosCase.title;
}

class DosLineCatalogue : public testing::TestWithParam<DosCase>
{
};

TEST_P(DosLineCatalogue, ReadsTheLine)
{
    const DosCase &dosCase = GetParam();
    const ParsedListingLine parsed =
        parseListingLine(dosLine(QString::fromUtf8(dosCase.front), QString::fromUtf8(dosCase.name)), mayDay2007());
    ASSERT_EQ(parsed.outcome, dosCase.outcome);
    if (dosCase.outcome != Outcome::Entry)
        return;
    EXPECT_EQ(parsed.entry.name, QString::fromUtf8(dosCase.name));
    EXPECT_EQ(parsed.entry.dateText, QString::fromUtf8(dosCase.date));
    EXPECT_EQ(parsed.entry.sizeText, QString::fromUtf8(dosCase.sizeText));
    EXPECT_EQ(parsed.entry.size, dosCase.size);
    EXPECT_EQ(parsed.entry.attributes, QStringLiteral("."));
    EXPECT_EQ(parsed.entry.isFolder, dosCase.folder);
}

const DosCase kDosLines[] = {
    {"folder in the evening", "05-01-07  09:15PM       <DIR>", "bilder", Outcome::Entry, "01.05.2007-21:15", "0", 0,
     true},
    {"file", "05-01-07  09:15PM                 2048", "a.gif", Outcome::Entry, "01.05.2007-21:15", "2.048", 2048,
     false},
    {"name keeps its blanks", "05-01-07  09:15PM                 2048", " a b.gif ", Outcome::Entry,
     "01.05.2007-21:15", "2.048", 2048, false},
    {"midnight and a four-digit year", "12-31-1999  12:05AM                 10", "alt.txt", Outcome::Entry,
     "31.12.1999-00:05", "10", 10, false},
    {"noon", "01-15-07  12:30PM                   10", "mittag.txt", Outcome::Entry, "15.01.2007-12:30", "10", 10,
     false},
    {"two-digit year at the end of the window", "01-15-56  10:30AM                   10", "a", Outcome::Entry,
     "15.01.2056-10:30", "10", 10, false},
    {"two-digit year past the window", "01-15-57  10:30AM                   10", "b", Outcome::Entry,
     "15.01.1957-10:30", "10", 10, false},
    {"unreadable date leaves the date empty", "13-45-07  10:30AM                   10", "c", Outcome::Entry, "", "10",
     10, false},
    {"dot-dot is a folder", "05-01-07  09:15PM       <DIR>", "..", Outcome::Entry, "01.05.2007-21:15", "0", 0, true},
    {"size field that is not a number", "05-01-07  09:15PM        12abc", "x.gif", Outcome::ConversionError, "", "",
     0, false},
};
INSTANTIATE_TEST_SUITE_P(Dos, DosLineCatalogue, testing::ValuesIn(kDosLines));

// Whole lines as servers of other kinds write them: ls with other time styles, servers in a
// German locale, Windows servers with four-digit years or other date orders, NetWare. Each gives
// the name, the kind, the size and the date.
enum class Kind { File, Folder, Link };

struct FormCase
{
    const char *title;
    const char *line; // UTF-8, as the server sends it
    Outcome outcome;
    const char *name;
    Kind kind;
    const char *sizeText;
    qint64 size;
    const char *date;
};

void PrintTo(const FormCase &formCase, std::ostream *os)
{
    *os << formCase.title;
}

class ListingFormCatalogue : public testing::TestWithParam<FormCase>
{
};

TEST_P(ListingFormCatalogue, ReadsTheLine)
{
    const FormCase &formCase = GetParam();
    const QString line = QString::fromUtf8(formCase.line);
    const ParsedListingLine parsed = parseListingLine(line, mayDay2007());
    ASSERT_EQ(parsed.outcome, formCase.outcome);
    if (formCase.outcome != Outcome::Entry)
        return;
    EXPECT_EQ(parsed.entry.name, QString::fromUtf8(formCase.name));
    EXPECT_EQ(parsed.entry.isFolder, formCase.kind == Kind::Folder);
    EXPECT_EQ(parsed.entry.isLink, formCase.kind == Kind::Link);
    EXPECT_EQ(parsed.entry.sizeText, QString::fromUtf8(formCase.sizeText));
    EXPECT_EQ(parsed.entry.size, formCase.size);
    EXPECT_EQ(parsed.entry.dateText, QString::fromUtf8(formCase.date));

    // Within a listing the line reads the same, also after lines of other forms.
    const QByteArray listing = "-rw-r--r-- 1 a b 7 2001-02-03 04:05 vorher\r\n"
                               "05-01-07  09:15PM                 2048 davor.gif\r\n"
                               + QByteArray(formCase.line) + "\r\n";
    const ListingReadResult result = readListing(listing, mayDay2007());
    ASSERT_EQ(result.entries.size(), 3);
    EXPECT_EQ(result.entries.last().name, parsed.entry.name);
    EXPECT_EQ(result.entries.last().dateText, parsed.entry.dateText);
    EXPECT_EQ(result.entries.last().sizeText, parsed.entry.sizeText);
}

const FormCase kUnixForms[] = {
    {"German date with time", "-rw-r--r--   1 ftp      ftp          4711 26. Juli, 20:10 bericht.pdf", Outcome::Entry,
     "bericht.pdf", Kind::File, "4.711", 4711, "26.07.2006-20:10"},
    {"German date with year, blanks between", "drwxr-xr-x   3 ftp      ftp          4096 2.   Okt.  2003 archiv",
     Outcome::Entry, "archiv", Kind::Folder, "4.096", 4096, "02.10.2003-00:00"},
    {"German short month with dot and comma", "-rw-r--r--   1 ftp      ftp           512 30. Jan., 12:40 notiz.txt",
     Outcome::Entry, "notiz.txt", Kind::File, "512", 512, "30.01.2007-12:40"},
    {"German whole month name", "-rw-r--r--   1 ftp      ftp           100 3. März 09:00 maerz.txt", Outcome::Entry,
     "maerz.txt", Kind::File, "100", 100, "03.03.2007-09:00"},
    {"German month Mrz", "-rw-r--r--   1 ftp      ftp           100 17. Mrz 2005 mrz.txt", Outcome::Entry,
     "mrz.txt", Kind::File, "100", 100, "17.03.2005-00:00"},
    {"day before the month: the year is part of the name",
     "drwxr-xr-x   2 owner    group        4096 29 Jul 02:27 2014 Invoices", Outcome::Entry, "2014 Invoices",
     Kind::Folder, "4.096", 4096, "29.07.2006-02:27"},
    {"day before the month with a year", "-rw-r--r--   1 owner    group        1234  5 Mar  2006 alt.txt",
     Outcome::Entry, "alt.txt", Kind::File, "1.234", 1234, "05.03.2006-00:00"},
    {"link with the day before the month", "lrwxrwxrwx   1 ftp      ftp            11 29 Jul 02:27 www -> public_html",
     Outcome::Entry, "www -> public_html", Kind::Link, "11", 11, "29.07.2006-02:27"},
    {"ISO date and time", "-rw-r--r--   1 root     other         531 2005-06-07 21:22 README4", Outcome::Entry,
     "README4", Kind::File, "531", 531, "07.06.2005-21:22"},
    {"ISO date, time to the nanosecond and zone",
     "-rw-r--r-- 1 root root 531 2005-06-07 21:22:33.123456789 +0200 voll iso.txt", Outcome::Entry, "voll iso.txt",
     Kind::File, "531", 531, "07.06.2005-21:22"},
    {"numeric month, day and time", "-rw-r--r--   1 root     other         531 3 29 03:26 README3", Outcome::Entry,
     "README3", Kind::File, "531", 531, "29.03.2007-03:26"},
    {"month-day and year", "-rw-r--r--   1 root     other         531 09-26 2000 README2", Outcome::Entry,
     "README2", Kind::File, "531", 531, "26.09.2000-00:00"},
    {"month-day and a time after today", "-rw-r--r-- 1 root root 531 06-07 21:22 neu.txt", Outcome::Entry, "neu.txt",
     Kind::File, "531", 531, "07.06.2006-21:22"},
    {"month, day with comma, year and time",
     "-rw-r--r--   1 user     group        2048 Oct 08, 2002 09:47 bericht 2002.doc", Outcome::Entry,
     "bericht 2002.doc", Kind::File, "2.048", 2048, "08.10.2002-09:47"},
    {"year/month/day", "-rw-r--r--   1 user     group        1024 1999/10/12 10:00 alt.dat", Outcome::Entry, "alt.dat",
     Kind::File, "1.024", 1024, "12.10.1999-10:00"},
    {"day-month-year", "-rw-r--r--   1 user     group          99 24-04-2003 tabelle.xls", Outcome::Entry,
     "tabelle.xls", Kind::File, "99", 99, "24.04.2003-00:00"},
    {"year.month.day", "drwxr-xr-x   1 user     group           0 2004.07.15 bilder", Outcome::Entry, "bilder",
     Kind::Folder, "0", 0, "15.07.2004-00:00"},
    {"no group", "-rw-r--r--   1 ftp        12345 Mar 10 14:05 ohne gruppe.txt", Outcome::Entry, "ohne gruppe.txt",
     Kind::File, "12.345", 12345, "10.03.2007-14:05"},
    {"neither owner nor group", "-rw-r--r--   1    12345 Mar 10 14:05 ohne besitzer.txt", Outcome::Entry,
     "ohne besitzer.txt", Kind::File, "12.345", 12345, "10.03.2007-14:05"},
    {"no date", "-rw-r--r--   1 ftp      ftp         12345 ohne datum.txt", Outcome::Entry, "ohne datum.txt",
     Kind::File, "12.345", 12345, ""},
    {"no date, no group", "drwxr-xr-x   2 ftp          512 ordner", Outcome::Entry, "ordner", Kind::Folder, "512",
     512, ""},
    {"no date, a name with digits", "-rw-r--r--   1 ftp      ftp            10 2014 Rechnungen 12 a.txt",
     Outcome::Entry, "2014 Rechnungen 12 a.txt", Kind::File, "10", 10, ""},
    {"a date of an unknown form is not taken for a name",
     "-rw-r--r--   1 ftp      ftp            10 29 Foo 02:27 rechnung.txt", Outcome::Unrecognised, "", Kind::File, "",
     0, ""},
    {"size grouped with commas", "-rw-r--r--   1 ftp      ftp     1,234,567 Mar 10 14:05 gross.zip", Outcome::Entry,
     "gross.zip", Kind::File, "1.234.567", 1234567, "10.03.2007-14:05"},
    {"size grouped with dots", "-rw-r--r--   1 ftp      ftp     1.234.567 26. Juli, 20:10 gross.zip",
     Outcome::Entry, "gross.zip", Kind::File, "1.234.567", 1234567, "26.07.2006-20:10"},
    {"24:00 is the start of the next day", "-rw-r--r--   1 ftp      ftp           100 Mar 10 24:00 mitternacht.txt",
     Outcome::Entry, "mitternacht.txt", Kind::File, "100", 100, "11.03.2007-00:00"},
    {"24:00 on New Year's Eve of last year", "-rw-r--r--   1 ftp      ftp           100 Dec 31 24:00 silvester.txt",
     Outcome::Entry, "silvester.txt", Kind::File, "100", 100, "01.01.2007-00:00"},
    {"hour of one digit", "-rw-r--r--   1 ftp      ftp           100 Mar 10 9:05 frueh.txt", Outcome::Entry,
     "frueh.txt", Kind::File, "100", 100, "10.03.2007-09:05"},
    {"several blanks in the name", "-rw-r--r--   1 ftp      ftp           100 Mar 10 14:05 a  b   c.txt",
     Outcome::Entry, "a  b   c.txt", Kind::File, "100", 100, "10.03.2007-14:05"},
    {"leading blanks in the name", "-rw-r--r--   1 ftp      ftp           100 Mar 10 14:05   vorne.txt",
     Outcome::Entry, "  vorne.txt", Kind::File, "100", 100, "10.03.2007-14:05"},
    {"a name that looks like a time", "-rw-r--r--   1 ftp      ftp           100 Mar 10  2006 12:00 uhr.txt",
     Outcome::Entry, "12:00 uhr.txt", Kind::File, "100", 100, "10.03.2006-00:00"},
    {"a name that looks like a time after a time",
     "-rw-r--r--   1 ftp      ftp           100 10 Mar 14:05 12:00 uhr.txt", Outcome::Entry, "12:00 uhr.txt",
     Kind::File, "100", 100, "10.03.2007-14:05"},
    {"4 GiB", "-rw-r--r--   1 ftp      ftp    4294967296 Mar 10 14:05 genau4g.iso", Outcome::Entry, "genau4g.iso",
     Kind::File, "4.294.967.296", 4294967296LL, "10.03.2007-14:05"},
    {"UTF-8 name", "-rw-r--r--   1 ftp      ftp           100 Mar 10 14:05 Ärger über Öl – 日本.txt", Outcome::Entry,
     "Ärger über Öl – 日本.txt", Kind::File, "100", 100, "10.03.2007-14:05"},
    {"NetWare folder", "d [R----F--] supervisor            512       Jan 16 18:53    login", Outcome::Entry,
     "login", Kind::Folder, "512", 512, "16.01.2007-18:53"},
    {"NetWare file", "- [RWCEAFMS] rhesus             214059       Oct 20 15:27    cx.exe", Outcome::Entry,
     "cx.exe", Kind::File, "214.059", 214059, "20.10.2006-15:27"},
    {"only blanks after the date", "-rw-r--r--   1 ftp      ftp           100 Mar 10 14:05   ", Outcome::Skipped, "",
     Kind::File, "", 0, ""},
};
INSTANTIATE_TEST_SUITE_P(Unix, ListingFormCatalogue, testing::ValuesIn(kUnixForms));

const FormCase kDosForms[] = {
    {"four-digit year: folder", "02-05-2013  09:46AM       <DIR>          Ordner", Outcome::Entry, "Ordner",
     Kind::Folder, "0", 0, "05.02.2013-09:46"},
    {"four-digit year: file", "02-05-2013  09:46AM                 1234 datei.txt", Outcome::Entry, "datei.txt",
     Kind::File, "1.234", 1234, "05.02.2013-09:46"},
    {"four-digit year: folder name with a leading blank", "02-05-2013  09:46AM       <DIR>           Ordner",
     Outcome::Entry, " Ordner", Kind::Folder, "0", 0, "05.02.2013-09:46"},
    {"German Windows: folder", "24.04.2003  10:15    <DIR>          Bilder", Outcome::Entry, "Bilder", Kind::Folder,
     "0", 0, "24.04.2003-10:15"},
    {"German Windows: grouped size", "24.04.2003  10:15         1.234.567 Bericht 2003.doc", Outcome::Entry,
     "Bericht 2003.doc", Kind::File, "1.234.567", 1234567, "24.04.2003-10:15"},
    {"day-month-year", "24-04-2003  10:15                  512 tag.txt", Outcome::Entry, "tag.txt", Kind::File, "512",
     512, "24.04.2003-10:15"},
    {"year/month/day", "1999/10/12  10:00                 4096 sicherung.tar", Outcome::Entry, "sicherung.tar",
     Kind::File, "4.096", 4096, "12.10.1999-10:00"},
    {"year.month.day and seconds", "2004.07.15  23:59:59                12 a.txt", Outcome::Entry, "a.txt", Kind::File,
     "12", 12, "15.07.2004-23:59"},
    {"AM or PM apart from the time", "05-01-07  09:15 PM                2048 getrennt.gif", Outcome::Entry,
     "getrennt.gif", Kind::File, "2.048", 2048, "01.05.2007-21:15"},
    {"24:00", "05-01-07  24:00                    10 spaet.txt", Outcome::Entry, "spaet.txt", Kind::File, "10", 10,
     "02.05.2007-00:00"},
    {"beyond 4 GiB, UTF-8 name", "05-01-07  09:15PM           6442450944 Übergröße.iso", Outcome::Entry,
     "Übergröße.iso", Kind::File, "6.442.450.944", 6442450944LL, "01.05.2007-21:15"},
    {"unreadable date, size read", "99.99.2003  10:15                  512 x.txt", Outcome::Entry, "x.txt", Kind::File,
     "512", 512, ""},
};
INSTANTIATE_TEST_SUITE_P(Dos, ListingFormCatalogue, testing::ValuesIn(kDosForms));

// Lines pyftpdlib sent for a folder on 13 December 2026 (a file of March 2025, a link, a folder
// with an umlaut), and a line with the numeric owner and wider columns that vsftpd writes.
TEST(ListingLineCatalogue, LinesFromPyftpdlib)
{
    const ListingReference reference{2026, QDate(2026, 12, 13), QTimeZone::utc()};
    const LineCase cases[] = {
        {"old file", "-rw-r--r--   1 root     root        20000 Mar 10  2025 foto 1.jpg", Outcome::Entry,
         "foto 1.jpg", "10.03.2025-00:00", "20.000", 20000, "rw- r-- r--", false, false},
        {"link", "lrwxrwxrwx   1 root     root            9 Dec 13 13:01 link -> über uns", Outcome::Entry,
         "link -> über uns", "13.12.2026-13:01", "9", 9, "rwx rwx rwx", false, true},
        {"folder", "drwxr-xr-x   2 root     root         4096 Dec 13 13:01 über uns", Outcome::Entry, "über uns",
         "13.12.2026-13:01", "4.096", 4096, "rwx r-x r-x", true, false},
        {"numeric owner and group", "-rw-r--r--    1 0        0            1234 Dec 01 09:30 a.txt", Outcome::Entry,
         "a.txt",
         "01.12.2026-09:30", "1.234", 1234, "rw- r-- r--", false, false},
    };
    for (const LineCase &lineCase : cases) {
        SCOPED_TRACE(lineCase.title);
        expectEntry(parseListingLine(QString::fromUtf8(lineCase.line), reference), lineCase);
    }
}

TEST(MachineListingCatalogue, ReadsFactLines)
{
    const ListingReference reference = mayDay2007();
    const LineCase cases[] = {
        {"file with mode", "type=file;size=1234;modify=20070310140500;UNIX.mode=0644;UNIX.uid=0; index.htm",
         Outcome::Entry, "index.htm", "10.03.2007-14:05", "1.234", 1234, "rw- r-- r--", false, false},
        {"pyftpdlib's file", "modify=20250310140500;perm=radfwMT;size=20000;type=file;unique=fe00ga76077; foto 1.jpg",
         Outcome::Entry, "foto 1.jpg", "10.03.2025-14:05", "20.000", 20000, "", false, false},
        {"folder without size", "type=dir;modify=20070310140500;perm=flcdmpe; über uns", Outcome::Entry, "über uns",
         "10.03.2007-14:05", "0", 0, "", true, false},
        {"current folder", "type=cdir;modify=20070310140500; /www", Outcome::Entry, ".", "10.03.2007-14:05", "0", 0,
         "", true, false},
        {"parent folder", "type=pdir; ..", Outcome::Entry, "..", "", "0", 0, "", true, false},
        {"link", "type=OS.unix=slink:/etc;size=4; etc", Outcome::Entry, "etc", "", "4", 4, "", false, true},
        {"fact names in any case, blanks in the name", "Type=File;Size=7;Modify=20070310140500.123;  zwei  blanks ",
         Outcome::Entry, " zwei  blanks ", "10.03.2007-14:05", "7", 7, "", false, false},
        {"file without size", "type=file; ohne", Outcome::Entry, "ohne", "", "", -1, "", false, false},
        {"no type fact", "size=5;modify=20070310140500; typlos", Outcome::Skipped, "", "", "", 0, "", false, false},
        {"no name", "type=file;size=5;", Outcome::Skipped, "", "", "", 0, "", false, false},
        {"bad time", "type=file;size=5;modify=2007133114; x", Outcome::Entry, "x", "", "5", 5, "", false, false},
        {"empty permissions", "type=file;perm=;size=3;modify=19650101120000; leer", Outcome::Entry, "leer",
         "01.01.1965-12:00", "3", 3, "", false, false},
        {"a name of one blank", "type=file;size=0;  ", Outcome::Entry, " ", "", "0", 0, "", false, false},
    };
    for (const LineCase &lineCase : cases) {
        SCOPED_TRACE(lineCase.title);
        expectEntry(parseMachineListingLine(QString::fromUtf8(lineCase.line), reference), lineCase);
    }
}

TEST(MachineListingCatalogue, TimesAreShownInTheGivenZone)
{
    // 14:05 UTC in March is 15:05 in Berlin, in July 16:05.
    const ListingReference berlin{2007, QDate(2007, 5, 1), QTimeZone("Europe/Berlin")};
    EXPECT_EQ(parseMachineListingLine(u"type=file;modify=20070310140500; a", berlin).entry.dateText,
              QStringLiteral("10.03.2007-15:05"));
    EXPECT_EQ(parseMachineListingLine(u"type=file;modify=20070710140500; a", berlin).entry.dateText,
              QStringLiteral("10.07.2007-16:05"));

    // One listing across both changes of the year and before 1970: each line with its own offset.
    const ListingReadResult listing = readMachineListing("type=file;modify=20070310140500; a\r\n"
                                                         "type=file;modify=20070710140500; b\r\n"
                                                         "type=file;modify=20071110140500; c\r\n"
                                                         "type=file;modify=20070325005959; d\r\n"
                                                         "type=file;modify=20070325010000; e\r\n"
                                                         "type=file;modify=19691231233000; f\r\n",
                                                         berlin);
    QStringList dates;
    for (const ListingEntry &entry : listing.entries)
        dates.append(entry.dateText);
    EXPECT_EQ(dates, (QStringList{"10.03.2007-15:05", "10.07.2007-16:05", "10.11.2007-15:05", "25.03.2007-01:59",
                                  "25.03.2007-03:00", "01.01.1970-00:30"}));
}

TEST(MachineListingCatalogue, TimesAgreeWithQDateTime)
{
    // Leap days, the ends of centuries, both changes of the Berlin year, before 1970, a leap second.
    const QTimeZone zones[] = {QTimeZone::utc(), QTimeZone("Europe/Berlin"), QTimeZone("America/New_York")};
    const char *const times[] = {"16011231120000", "18991231233000", "19000228230000", "19691231233000",
                                 "19700101000000", "20000229120000", "20070325010000", "20071028005959",
                                 "21000301000060", "99991231035959"};
    for (const QTimeZone &zone : zones) {
        const ListingReference reference{2007, QDate(2007, 5, 1), zone};
        for (const char *time : times) {
            SCOPED_TRACE(zone.id().toStdString() + " " + time);
            const QString text = QString::fromLatin1(time);
            const QDateTime utc(QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt()),
                                QTime(text.mid(8, 2).toInt(), text.mid(10, 2).toInt(), std::min(text.mid(12, 2).toInt(), 59)),
                                QTimeZone::utc());
            const ListingReadResult read = readMachineListing("type=file;modify=" + QByteArray(time) + "; a\r\n", reference);
            ASSERT_EQ(read.entries.size(), 1);
            EXPECT_EQ(read.entries.first().dateText, utc.toTimeZone(zone).toString(QStringLiteral("dd.MM.yyyy-hh:mm")));
        }
    }
}

TEST(ListingReading, SplitsLinesSkipsShortOnesAndDecodes)
{
    const QByteArray listing = "total 8\r\n"
                               "drwxr-xr-x   2 web users 4096 Mar 10 14:05 eins\r\n"
                               "-rw-r--r--   1 web users 5 Mar 10 14:05 gr\xc3\xbc\xc3\x9f" "e.txt\n"
                               "-rw-r--r--   1 web users 5 Mar 10 14:05 latin\xfc.txt\r"
                               "-rw-r--r--   1 web users 5 Foo 10 14:05 kaputt\r\n"
                               "-rw-r--r--   1 web users 5 Mar 10 14:05 ohne-ende";
    const ListingReadResult result = readListing(listing, mayDay2007());
    QStringList names;
    for (const ListingEntry &entry : result.entries)
        names.append(entry.name);
    EXPECT_EQ(names, (QStringList{"eins", QStringLiteral("grüße.txt"), QStringLiteral("latinü.txt"), "ohne-ende"}));
    EXPECT_EQ(result.unrecognisedLines,
              QStringList{QStringLiteral("-rw-r--r--   1 web users 5 Foo 10 14:05 kaputt")});
    EXPECT_TRUE(result.sizeErrorLines.isEmpty());
}

TEST(ListingReading, AnUnreadableSizeSkipsItsLineAndTheReadingGoesOn)
{
    // Windows servers group the digits of sizes by thousands in some locales.
    const QByteArray listing = dosLine("05-01-07  09:15PM                  1x2", "kaputt.gif").toUtf8() + "\r\n"
                               + dosLine("05-01-07  09:15PM                9,730", "komma.gif").toUtf8() + "\r\n"
                               + dosLine("05-01-07  09:15PM            1.234.567", "punkt.zip").toUtf8() + "\r\n"
                               + dosLine("05-01-07  09:15PM           4294967296", "gross.iso").toUtf8() + "\r\n"
                               + dosLine("05-01-07  09:15PM                12,34", "halb.gif").toUtf8() + "\r\n"
                               + dosLine("05-01-07  09:15PM                 2048", "c.gif").toUtf8() + "\r\n";
    const ListingReadResult result = readListing(listing, mayDay2007());
    QStringList names;
    QList<qint64> sizes;
    for (const ListingEntry &entry : result.entries) {
        names.append(entry.name);
        sizes.append(entry.size);
    }
    EXPECT_EQ(names, (QStringList{"komma.gif", "punkt.zip", "gross.iso", "c.gif"}));
    EXPECT_EQ(sizes, (QList<qint64>{9730, 1234567, 4294967296LL, 2048}));
    ASSERT_EQ(result.sizeErrorLines.size(), 2);
    EXPECT_TRUE(result.sizeErrorLines.first().endsWith(QLatin1String("kaputt.gif")));
    EXPECT_EQ(result.skippedLines(), 2);
    EXPECT_EQ(sizeErrorText(QStringLiteral("a\x1b")), QStringLiteral("Größe ist kein gültiger Integerwert: a\\x1b"));
}

TEST(ListingReading, MachineListingKeepsShortLines)
{
    const ListingReadResult result = readMachineListing("type=dir; a\r\ntype=file;size=1; b\r\nkaputt\r\n", mayDay2007());
    ASSERT_EQ(result.entries.size(), 2);
    EXPECT_TRUE(result.entries.at(0).isFolder);
    EXPECT_EQ(result.entries.at(1).name, QStringLiteral("b"));
}

TEST(ListingReading, IsoDateText)
{
    EXPECT_EQ(isoDateText(QStringLiteral("24.12.2006-10:00")), QStringLiteral("2006-12-24 10:00"));
    EXPECT_EQ(isoDateText(QStringLiteral("x.13.2040-00:00")), QStringLiteral("x.13.2040-00:00"));
    EXPECT_EQ(isoDateText(QString()), QString());
}

} // namespace
