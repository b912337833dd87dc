/*
 * Checks the German texts that errorText builds from a numeric code, the table they come from, and
 * the mapping of Qt socket and name-lookup errors onto numbers in that table. A parameterised
 * suite compares whole formatted strings for chosen codes, with and without a tip, including codes
 * that have no row. Other tests walk errorTextTable() to fix its 80 codes and their order, the
 * shape of each raw text, and that every row formats with its own number. The winsockError tests
 * check that each Qt error lands on a code that has a row.
 */
#include "core/ftp/errortexts.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

#include <vector>

using namespace loftwing::ftp;

namespace {

// One case of the parameterised suite: name becomes the test-name suffix, code and withTip go to
// errorText, and expected is the whole UTF-16 text its result must equal.
struct ErrorTextCase
{
    const char *name;
    int code;
    bool withTip;
    const char16_t *expected;
};

// The expected texts show the formats. A tip follows the first line after \r\n and 'Tip: ', and
// lines inside a tip stay split by a bare \n. A code without a row gives '! Unbekannter Fehler : '
// and the number, with or without a tip. withTip only adds a line where the row has one, so 10061
// reads the same either way.
const ErrorTextCase kCases[] = {
    {"ReplyWithTipHasTwoLines", 530, true,
     u"! 530 Der Server erkennt den Benutzernamen und/oder das Passwort nicht an.\r\n"
     u"Tip: Prüfen Sie die Screibweise beider Angaben."},
    {"ReplyWithoutTipHasFirstLineOnly", 530, false,
     u"! 530 Der Server erkennt den Benutzernamen und/oder das Passwort nicht an."},
    {"SameDescription550", 550, true, u"! 550 Aktion nicht ausgeführt."},
    {"SameDescription551", 551, true, u"! 551 Aktion nicht ausgeführt."},
    {"WinsockRowWithoutTip", 10061, true, u"! Winsock meldet : 10061 Die Verbindung wurde abgewiesen."},
    {"WinsockRowWithoutTipNotAsked", 10061, false,
     u"! Winsock meldet : 10061 Die Verbindung wurde abgewiesen."},
    {"WinsockTipWithLineFeed", 10060, true,
     u"! Winsock meldet : 10060 Der Verbindungsversuch pausiert.\r\n"
     u"Tip: Der Server ist zur Zeit überlastet. Sie können nur warten!\n"
     u"Dieser Fehler kann auch durch einen Proxy verursacht werden."},
    {"WinsockTipNotAsked", 10060, false, u"! Winsock meldet : 10060 Der Verbindungsversuch pausiert."},
    {"UnknownZero", 0, true, u"! Unbekannter Fehler : 0"},
    {"Unknown9999", 9999, true, u"! Unbekannter Fehler : 9999"},
    {"Unknown10000", 10000, true, u"! Unbekannter Fehler : 10000"},
    {"UnknownWithoutTip", 10000, false, u"! Unbekannter Fehler : 10000"},
    {"OwnAbortCode", 427, true, u"! 427 Abbruch durch Anwender."},
    {"OwnTimeoutCode", 428, false, u"! 428 Zeitüberschreitung."},
    {"TypingErrorKept", 200, false, u"! 200 Kammnado OK."},
    {"SocksUserRefused", 20015, true,
     u"! Winsock meldet : 20015 Socks5 Proxy meldet ungültigen Benutzername bzw. falsches Passwort.\r\n"
     u"Tip: Setzten Sie sich mit Ihrem Netzwerk-Administrator in Verbindung."},
    {"NameLookupTwoLineTip", 11001, true,
     u"! Winsock meldet : 11001 Bestätigungsantwort: Server nicht gefunden.\r\n"
     u"Tip: Die Angabe Servername ist nicht richtig.\n"
     u"Bitte überprüfen Sie Ihre Angaben unter Projekte / Projektverwaltung / FTP Server."},
    {"NameLookupOtherSpelling", 11002, true,
     u"! Winsock meldet : 11002 Nicht Bestätigungsantwort: Host nicht gefunden.\r\n"
     u"Tip: Die Angabe Server Name ist nicht richtig.\n"
     u"Bitte überprüfen Sie Ihre Angaben unter Projekte / Projektverwaltung/FTP Server."},
    {"FourDigitWinsockPaddedToFive", 10004, false, u"! Winsock meldet : 10004 Die Durchführung ist abgebrochen."},
    {"DescriptionWithColonKept", 503, false, u"! 503 Falsche Kommandoreihenfolge : z.B. zuerst PW und dann Name."},
    // Codes are 16-bit values: 65536 + 530 is 530, -1 is 65535.
    {"CodeTakenAs16Bit", 65536 + 530, false,
     u"! 530 Der Server erkennt den Benutzernamen und/oder das Passwort nicht an."},
    {"NegativeCodeTakenAs16Bit", -1, false, u"! Unbekannter Fehler : 65535"},
};

// Empty fixture; it only carries ErrorTextCase as the parameter type.
class ErrorTextTest : public testing::TestWithParam<ErrorTextCase>
{
};

TEST_P(ErrorTextTest, GivesTheExpectedText)
{
    const ErrorTextCase &c = GetParam();
    // expected is char16_t, so fromUtf16 keeps the umlauts exactly. The comparison covers the
    // whole string, so even a changed blank around ':' fails.
    EXPECT_EQ(errorText(c.code, c.withTip), QString::fromUtf16(c.expected));
}

// Each instance is named after its case's name field, e.g.
// Table/ErrorTextTest.GivesTheExpectedText/UnknownZero, so names must stay unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ErrorTextTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ErrorTextCase> &info) { return std::string(info.param.name); });

TEST(ErrorTextTable, HasItsEightyRowsInOrder)
{
    // Ascending: 43 FTP reply codes from 110 to 600, then 37 socket codes from 10004 to 20015. The
    // list must stay as long as the table.
    const std::vector<int> expectedCodes = {
        110,   120,   125,   150,   200,   202,   211,   212,   213,   214,   215,   220,   225,   226,
        227,   230,   250,   257,   331,   332,   350,   421,   425,   426,   427,   428,   450,   451,
        452,   500,   501,   502,   503,   504,   530,   532,   550,   551,   552,   553,   554,   555,
        600,   10004, 10013, 10014, 10022, 10024, 10035, 10036, 10037, 10038, 10040, 10041, 10042, 10043,
        10044, 10045, 10047, 10048, 10049, 10050, 10051, 10052, 10053, 10054, 10055, 10056, 10057, 10058,
        10060, 10061, 10065, 10201, 10202, 11001, 11002, 11003, 11004, 20015,
    };
    const auto table = errorTextTable();
    // The size is asserted before the loop, so indexing never reads past either list.
    ASSERT_EQ(table.size(), 80u);
    ASSERT_EQ(expectedCodes.size(), 80u);
    // A repeated code is reported on its own, naming the duplicate rather than only a shifted row.
    QSet<int> seen;
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].code, expectedCodes[i]) << "row " << i;
        EXPECT_FALSE(seen.contains(table[i].code)) << "duplicate code " << table[i].code;
        seen.insert(table[i].code);
    }
}

// Checks the raw texts before formatting. '|' may appear once; the formatted text has none (see
// the next test) and shows its tip after \r\n instead, so raw texts carry no \r themselves.
TEST(ErrorTextTable, EachTextHasAtMostOneTipAndNoCarriageReturn)
{
    for (const ErrorTextEntry &entry : errorTextTable()) {
        const QString text = QString::fromUtf16(entry.text);
        EXPECT_LE(text.count(u'|'), 1) << entry.code;
        EXPECT_FALSE(text.contains(u'\r')) << entry.code;
        EXPECT_FALSE(text.isEmpty()) << entry.code;
    }
}

TEST(ErrorTextTable, EveryRowFormatsWithItsOwnNumber)
{
    for (const ErrorTextEntry &entry : errorTextTable()) {
        const QString text = errorText(entry.code, false);
        // Widths 3 and 5 right-align the number; every code in the table already has that many
        // digits, so the prefix is e.g. '! 530 ' or '! Winsock meldet : 10061 '.
        const QString prefix = entry.code < 10000
                                   ? QStringLiteral("! %1 ").arg(entry.code, 3)
                                   : QStringLiteral("! Winsock meldet : %1 ").arg(entry.code, 5);
        EXPECT_TRUE(text.startsWith(prefix)) << qPrintable(text);
        // Each row's first part must end in a full stop and carry no '|', even without its tip.
        EXPECT_TRUE(text.endsWith(u'.')) << qPrintable(text);
        EXPECT_FALSE(text.contains(u'|')) << qPrintable(text);
    }
}

// Several Qt errors share a code; ConnectionRefusedError and ProxyConnectionRefusedError both give
// 10061.
TEST(WinsockError, MapsTheCommonSocketErrors)
{
    EXPECT_EQ(winsockError(QAbstractSocket::ConnectionRefusedError), 10061);
    EXPECT_EQ(winsockError(QAbstractSocket::SocketTimeoutError), 10060);
    EXPECT_EQ(winsockError(QAbstractSocket::RemoteHostClosedError), 10054);
    EXPECT_EQ(winsockError(QAbstractSocket::NetworkError), 10051);
    EXPECT_EQ(winsockError(QAbstractSocket::HostNotFoundError), 11001);
    EXPECT_EQ(winsockError(QAbstractSocket::SocketAccessError), 10013);
    EXPECT_EQ(winsockError(QAbstractSocket::SocketResourceError), 10055);
    EXPECT_EQ(winsockError(QAbstractSocket::AddressInUseError), 10048);
    EXPECT_EQ(winsockError(QAbstractSocket::SocketAddressNotAvailableError), 10049);
    EXPECT_EQ(winsockError(QAbstractSocket::ProxyConnectionRefusedError), 10061);
    EXPECT_EQ(winsockError(QAbstractSocket::ProxyAuthenticationRequiredError), 20015);
    EXPECT_EQ(winsockError(QAbstractSocket::SslHandshakeFailedError), 10053);
    // Name lookups: an unknown name, and a lookup that could not be answered.
    EXPECT_EQ(winsockError(QHostInfo::HostNotFound), 11001);
    // A lookup that failed for an unknown reason gets 11002, a different row from the 11001 of a
    // name that does not exist.
    EXPECT_EQ(winsockError(QHostInfo::UnknownError), 11002);
}

TEST(WinsockError, EveryKnownSocketErrorHasATextRow)
{
    // Walks the enum by integer value from ConnectionRefusedError to TemporaryError, so it relies
    // on those values being contiguous. Each must give a code of at least 10000 that has a row.
    for (int value = QAbstractSocket::ConnectionRefusedError; value <= QAbstractSocket::TemporaryError; ++value) {
        const int code = winsockError(static_cast<QAbstractSocket::SocketError>(value));
        EXPECT_GE(code, 10000) << "socket error " << value;
        EXPECT_FALSE(errorText(code, false).startsWith(QStringLiteral("! Unbekannter Fehler")))
            << "socket error " << value << " gives " << code;
    }
}

TEST(WinsockError, UnknownSocketErrorStaysUnknown)
{
    // 10000 has no row, so even with a tip asked for the result is the bare unknown-error line.
    EXPECT_EQ(winsockError(QAbstractSocket::UnknownSocketError), 10000);
    EXPECT_EQ(errorText(winsockError(QAbstractSocket::UnknownSocketError), true),
              QStringLiteral("! Unbekannter Fehler : 10000"));
}

} // namespace
