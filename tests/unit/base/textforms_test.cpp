/*
 * Unit tests that pin down the text helpers for paths, file sizes, month names and timestamps by
 * feeding fixed inputs and comparing the returned strings. Most tests are a table of TextCase
 * entries run through checkAll, so one wrong entry reports its label and the rest still run. The
 * timestamp tests build their inputs in UTC and switch the process to the Berlin zone, so the
 * winter and summer offsets behind each expected text are known. The last test checks the
 * hand-made date and clock forms against Qt's own format strings, including an invalid QDateTime.
 */
#include "core/base/pathtext.h"
#include "core/base/textforms.h"
#include "support/timezoneoverride.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>

using namespace loftwing;
using loftwing::test::TimeZoneOverride;

namespace {

// One table row: a label for the failure message, a lambda that makes the call under test, and the
// exact text expected.
struct TextCase
{
    const char *what;
    // A lambda rather than a value, so the call runs inside checkAll while setup in the calling
    // test, such as the zone override or a captured locale, is still alive.
    std::function<QString()> actual;
    QString expected;
};

void checkAll(const std::vector<TextCase> &cases)
{
    // EXPECT_EQ rather than ASSERT_EQ, so a failure does not stop the remaining rows.
    for (const TextCase &c : cases)
        EXPECT_EQ(c.actual(), c.expected) << c.what;
}

// Fixes an instant in UTC so the expected local texts depend only on the zone override, not on the
// machine's own zone.
QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

} // namespace

TEST(PathText, TextForms)
{
    using namespace pathtext;
    // The trailing separator helpers leave an empty string empty, but folderWithSlash turns it
    // into "/" and parentFolder never goes above "/". The unix* helpers drop the leading "..\\"
    // and turn backslashes into slashes; unixFolder keeps its trailing slash and is empty for a
    // top-level file. replaceUntilGone ignores case and repeats until nothing matches, so
    // "a/////b" shrinks to "a/b". An empty pattern changes nothing, and "a" to "aa" must give "aa"
    // rather than grow without end.
    checkAll({
        {"backslash added", [] { return addTrailingBackslash("a\\b"); }, "a\\b\\"},
        {"backslash kept", [] { return addTrailingBackslash("a\\b\\"); }, "a\\b\\"},
        {"backslash not on empty", [] { return addTrailingBackslash(""); }, ""},
        {"slash added", [] { return addTrailingSlash("a/b"); }, "a/b/"},
        {"slash kept", [] { return addTrailingSlash("a/b/"); }, "a/b/"},
        {"slash not on empty", [] { return addTrailingSlash(""); }, ""},
        {"folder slash on empty", [] { return folderWithSlash(""); }, "/"},
        {"folder slash kept", [] { return folderWithSlash("/www/"); }, "/www/"},
        {"parent", [] { return parentFolder("/www/bilder/"); }, "/www"},
        {"parent of a root entry", [] { return parentFolder("/www"); }, "/"},
        {"parent of the root", [] { return parentFolder("/"); }, "/"},
        {"remove backslash", [] { return removeTrailingSeparator("a\\\\"); }, "a\\"},
        {"remove slash", [] { return removeTrailingSeparator("a//"); }, "a/"},
        {"remove nothing", [] { return removeTrailingSeparator("a"); }, "a"},
        {"to slashes", [] { return backslashesToSlashes("a\\b\\c"); }, "a/b/c"},
        {"to backslashes", [] { return slashesToBackslashes("a/b/c"); }, "a\\b\\c"},
        {"full name", [] { return unixFullName("..\\bilder\\logo.gif"); }, "bilder/logo.gif"},
        {"full name root", [] { return unixFullName("..\\index.html"); }, "index.html"},
        {"path", [] { return unixFolder("..\\bilder\\logo.gif"); }, "bilder/"},
        {"path deep", [] { return unixFolder("..\\a\\b\\c.txt"); }, "a/b/"},
        {"path root", [] { return unixFolder("..\\index.html"); }, ""},
        {"name", [] { return unixFileName("c:\\web\\bilder\\logo.gif"); }, "logo.gif"},
        {"name without folder", [] { return unixFileName("logo.gif"); }, "logo.gif"},
        {"replace until gone", [] { return replaceUntilGone("//", "/", "a////b"); }, "a/b"},
        {"replace odd count", [] { return replaceUntilGone("//", "/", "a/////b//c"); }, "a/b/c"},
        {"replace ignoring case", [] { return replaceUntilGone("ab", "x", "aBcAbab"); }, "xcxx"},
        {"replace empty old", [] { return replaceUntilGone("", "x", "abc"); }, "abc"},
        {"replace self-containing once", [] { return replaceUntilGone("a", "aa", "a"); }, "aa"},
    });
}

TEST(PathText, SeparatorPositions)
{
    // Positions count from 1, with 0 for no separator: the last slash in "a/b/c" is at index 3,
    // reported as 4.
    EXPECT_EQ(pathtext::lastSlashPosition("a/b/c"), 4);
    EXPECT_EQ(pathtext::lastSlashPosition("/"), 1);
    EXPECT_EQ(pathtext::lastSlashPosition("abc"), 0);
    EXPECT_EQ(pathtext::lastSlashPosition(""), 0);
    EXPECT_EQ(pathtext::lastBackslashPosition("..\\a\\b"), 5);
    EXPECT_EQ(pathtext::lastBackslashPosition("a/b"), 0);
}

TEST(TextForms, SizesAndMonths)
{
    using namespace textforms;
    // Captured by reference in the lambdas below; this is valid because checkAll runs them before
    // this test returns.
    const QLocale german(QLocale::German);
    // sizeText takes no locale and always groups thousands with dots, up to the largest 64-bit
    // value. Below 1024, sizeWithUnit gives the plain count followed by two spaces and "b". From
    // 1024 up it divides and shows two decimals with the locale's decimal sign and no grouping.
    // 1048575 / 1024 = 1023.999 rounds to "1024,00 kb" and stays in kb because it is below
    // 1048576. Month names are matched in English or German, short or long, ignoring case and
    // including the umlaut; anything unknown, even empty, gives "13.".
    checkAll({
        {"size 0", [] { return sizeText(0); }, "0"},
        {"size 999", [] { return sizeText(999); }, "999"},
        {"size 1000", [] { return sizeText(1000); }, "1.000"},
        {"size 1048576", [] { return sizeText(1048576); }, "1.048.576"},
        {"size 4294967295", [] { return sizeText(4294967295ULL); }, "4.294.967.295"},
        {"size max", [] { return sizeText(18446744073709551615ULL); }, "18.446.744.073.709.551.615"},
        {"unit 0", [&] { return sizeWithUnit(0, german); }, "0  b"},
        {"unit 1023", [&] { return sizeWithUnit(1023, german); }, "1023  b"},
        {"unit 1024", [&] { return sizeWithUnit(1024, german); }, "1,00 kb"},
        {"unit 12.5 kb", [&] { return sizeWithUnit(12800, german); }, "12,50 kb"},
        {"unit no grouping", [&] { return sizeWithUnit(1048575, german); }, "1024,00 kb"},
        {"unit 1 mb", [&] { return sizeWithUnit(1048576, german); }, "1,00 mb"},
        {"unit 1.5 mb", [&] { return sizeWithUnit(1572864, german); }, "1,50 mb"},
        {"unit 1 gb", [&] { return sizeWithUnit(1073741824, german); }, "1,00 gb"},
        {"unit 5 gb", [&] { return sizeWithUnit(5LL * 1073741824, german); }, "5,00 gb"},
        {"unit English point", [] { return sizeWithUnit(1024, QLocale(QLocale::English)); }, "1.00 kb"},
        {"month Mar", [] { return monthNumber("Mar"); }, "03."},
        {"month Mär", [] { return monthNumber(QString::fromUtf8("Mär")); }, "03."},
        {"month März", [] { return monthNumber(QString::fromUtf8("MÄRZ")); }, "03."},
        {"month Jan", [] { return monthNumber("january"); }, "01."},
        {"month Okt", [] { return monthNumber("Okt"); }, "10."},
        {"month Oct", [] { return monthNumber("oct"); }, "10."},
        {"month May", [] { return monthNumber("May"); }, "05."},
        {"month Mai", [] { return monthNumber("Mai"); }, "05."},
        {"month Dec", [] { return monthNumber("Dec"); }, "12."},
        {"month Dez", [] { return monthNumber("Dez"); }, "12."},
        {"month unknown", [] { return monthNumber("xyz"); }, "13."},
        {"month empty", [] { return monthNumber(""); }, "13."},
    });
}

TEST(TextForms, FileTimestampUsesOffsetOfTheFileTime)
{
    // Kept alive for the whole test so every case in checkAll runs under Berlin rules.
    const TimeZoneOverride berlin("Europe/Berlin");
    using textforms::fileTimestamp;
    // Seconds are rounded down to an even value, so 31 becomes 30. The 1980 to 2107 range is
    // judged on the local year: 23:30 UTC on 31 Dec 1979 is 00:30 on 1 Jan 1980 in Berlin and is
    // accepted, while 22:59:59 UTC is still 1979 locally and gives an empty text. The seconds
    // overload must agree; 0 seconds is 1970 and gives an empty text.
    checkAll({
        {"winter: UTC+1, odd second down", [] { return fileTimestamp(utc(2023, 1, 15, 9, 15, 31)); }, "15.01.2023-10:15:30"},
        {"summer: UTC+2", [] { return fileTimestamp(utc(2023, 7, 15, 9, 15, 30)); }, "15.07.2023-11:15:30"},
        {"local year decides the range", [] { return fileTimestamp(utc(1979, 12, 31, 23, 30, 0)); }, "01.01.1980-00:30:00"},
        {"before 1980", [] { return fileTimestamp(utc(1979, 12, 31, 22, 59, 59)); }, ""},
        {"last DOS year", [] { return fileTimestamp(utc(2107, 12, 31, 22, 59, 59)); }, "31.12.2107-23:59:58"},
        {"after 2107", [] { return fileTimestamp(utc(2107, 12, 31, 23, 0, 0)); }, ""},
        {"invalid", [] { return fileTimestamp(QDateTime()); }, ""},
        // The file system's seconds give the same texts.
        {"seconds, winter", [] { return fileTimestamp(utc(2023, 1, 15, 9, 15, 31).toSecsSinceEpoch()); }, "15.01.2023-10:15:30"},
        {"seconds, summer", [] { return fileTimestamp(utc(2023, 7, 15, 9, 15, 30).toSecsSinceEpoch()); }, "15.07.2023-11:15:30"},
        {"seconds, before 1980", [] { return fileTimestamp(qint64(0)); }, ""},
    });
}

TEST(TextForms, CompareTimestamps)
{
    using textforms::compareTimestamps;
    // Each row is checked in both orders, so the result must change sign when the operands are
    // swapped.
    struct Case
    {
        const char *left;
        const char *right;
        int expected;
    } const cases[] = {
        {"15.01.2023-10:15:30", "15.01.2023-10:15:30", 0},
        {"31.12.2022-23:59:58", "01.01.2023-00:00:00", -1}, // year before day
        {"01.02.2023-00:00:00", "31.01.2023-23:59:58", 1},  // month before day
        {"02.01.2023-00:00:00", "01.01.2023-23:59:58", 1},
        {"15.01.2023-10:15:30", "15.01.2023-10:15:32", -1},
        {"15.01.2023-09:59:59", "15.01.2023-10:00:00", -1},
        {"15.01.2023-AM", "15.01.2023-am", 0}, // time compared ignoring case
        {"", "01.01.1980-00:00:00", -1},
        {"", "", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compareTimestamps(c.left, c.right), c.expected) << c.left << " vs " << c.right;
        EXPECT_EQ(compareTimestamps(c.right, c.left), -c.expected) << c.right << " vs " << c.left;
    }
}

namespace {

// The hand-made forms must give exactly what Qt's formatting gives, which they replace in the
// lines written for every file sent.
TEST(TextForms, HandMadeTimeFormsMatchQtsFormatting)
{
    // Milliseconds 4 and 50 test zero padding, years 987 and 12345 test years that are not four
    // digits, and the invalid value tests whatever Qt gives for no date.
    const QDateTime times[] = {
        QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 4)),
        QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0, 0)),
        QDateTime(QDate(1999, 10, 10), QTime(12, 30, 45, 50)),
        QDateTime(QDate(987, 6, 7), QTime(1, 2, 3, 123)),
        QDateTime(QDate(12345, 6, 7), QTime(1, 2, 3, 123)),
        QDateTime(),
    };
    for (const QDateTime &time : times) {
        // Labels every failure inside the loop with the ISO form of the current time.
        SCOPED_TRACE(time.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(textforms::dateTimeText(time, u'-'), time.toString(QStringLiteral("dd.MM.yyyy-hh:mm:ss")));
        EXPECT_EQ(textforms::dateTimeText(time, u' '), time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        // Note the space, not a dot, between seconds and milliseconds.
        EXPECT_EQ(textforms::clockTextWithMilliseconds(time.time()), time.time().toString(QStringLiteral("hh:mm:ss zzz")));
    }
}

} // namespace
