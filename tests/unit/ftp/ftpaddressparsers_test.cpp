// Catalogue of 227 and 229 reply forms, and the PORT/EPRT arguments.
#include "core/ftp/ftpaddressparsers.h"

#include <gtest/gtest.h>

using namespace loftwing::ftp;

namespace {

// Each line is read as Latin-1. The port is the fifth number times 256 plus the sixth, e.g.
// 195*256+80 = 50000 and 4*256+1 = 1025. A null address means the reply must be refused: a port of
// 0, a number above 255 or with four digits, fewer than six numbers, blanks after commas, or no
// numbers at all.
TEST(PassiveReply, Catalogue)
{
    struct Case
    {
        const char *name;
        const char *line;
        const char *address; // nullptr: refused
        int port;
    } const cases[] = {
        {"usual", "227 Entering Passive Mode (127,0,0,1,195,80).", "127.0.0.1", 50000},
        {"no parentheses", "227 Entering Passive Mode 10,1,2,3,4,1", "10.1.2.3", 1025},
        {"equals sign", "227 =192,168,1,10,0,21", "192.168.1.10", 21},
        {"number in the text before", "227 Mode 2 (1,2,3,4,0,99)", "1.2.3.4", 99},
        {"private address", "227 Entering Passive Mode (10,0,0,7,117,48)", "10.0.0.7", 30000},
        {"all zero address", "227 Entering Passive Mode (0,0,0,0,4,0)", "0.0.0.0", 1024},
        {"port zero", "227 Entering Passive Mode (127,0,0,1,0,0)", nullptr, 0},
        {"number above 255", "227 Entering Passive Mode (127,0,0,1,256,1)", nullptr, 0},
        {"four digits", "227 Entering Passive Mode (1270,0,0,1,1,1)", nullptr, 0},
        {"five numbers", "227 Entering Passive Mode (127,0,0,1,80)", nullptr, 0},
        {"blank after comma", "227 Entering Passive Mode (127, 0, 0, 1, 80, 1)", nullptr, 0},
        {"empty", "227 ", nullptr, 0},
    };
    for (const Case &c : cases) {
        const std::optional<PassiveAddress> result = parsePassiveReply(QString::fromLatin1(c.line));
        if (!c.address) {
            EXPECT_FALSE(result.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->address, QHostAddress(QString::fromLatin1(c.address))) << c.name;
        EXPECT_EQ(result->port, c.port) << c.name;
    }
}

// The port sits between three equal delimiters and a fourth inside parentheses. Any non-digit
// works as delimiter as long as all four match, the address field must be empty and the port must
// lie in 1 to 65535.
TEST(ExtendedPassiveReply, Catalogue)
{
    struct Case
    {
        const char *name;
        const char *line;
        int port; // 0: refused
    } const cases[] = {
        {"usual", "229 Entering Extended Passive Mode (|||50000|)", 50000},
        {"other delimiter", "229 Entering Extended Passive Mode (!!!2121!)", 2121},
        {"highest port", "229 ok (|||65535|)", 65535},
        {"port above 65535", "229 ok (|||65536|)", 0},
        {"port zero", "229 ok (|||0|)", 0},
        {"six digits", "229 ok (|||100000|)", 0},
        {"mixed delimiters", "229 ok (|!|50000|)", 0},
        {"digit as delimiter", "229 ok (111500001)", 0},
        {"address given", "229 ok (|2|::1|50000|)", 0},
        {"no closing parenthesis", "229 ok (|||50000|", 0},
        {"no parenthesis", "229 ok |||50000|", 0},
        {"no port", "229 ok (||||)", 0},
    };
    for (const Case &c : cases) {
        const std::optional<quint16> port = parseExtendedPassiveReply(QString::fromLatin1(c.line));
        // 0 can stand for refusal because 0 is never an accepted port.
        if (c.port == 0)
            EXPECT_FALSE(port.has_value()) << c.name;
        else
            EXPECT_EQ(port.value_or(0), c.port) << c.name;
    }
}

// portArgument splits the port into high and low byte (50000 = 195*256+80) and unwraps an
// IPv4-mapped IPv6 address; a plain IPv6 address gives an empty string. extendedPortArgument
// writes family 1 or 2 and drops the scope id.
TEST(PortArguments, Ipv4AndIpv6)
{
    EXPECT_EQ(portArgument(QHostAddress(QStringLiteral("192.168.1.2")), 50000), QStringLiteral("192,168,1,2,195,80"));
    EXPECT_EQ(portArgument(QHostAddress(QStringLiteral("::ffff:10.0.0.1")), 21), QStringLiteral("10,0,0,1,0,21"));
    EXPECT_EQ(portArgument(QHostAddress(QStringLiteral("::1")), 21), QString());
    EXPECT_EQ(extendedPortArgument(QHostAddress(QStringLiteral("127.0.0.1")), 1025), QStringLiteral("|1|127.0.0.1|1025|"));
    EXPECT_EQ(extendedPortArgument(QHostAddress(QStringLiteral("::1")), 50000), QStringLiteral("|2|::1|50000|"));
    EXPECT_EQ(extendedPortArgument(QHostAddress(QStringLiteral("fe80::1%lo")), 5), QStringLiteral("|2|fe80::1|5|"));
}

// Blanks around the number are ignored and 'ftp' in any case means 21. Anything else, including 0,
// 65536 and an empty string, gives 0.
TEST(PortSetting, NumbersAndFtp)
{
    EXPECT_EQ(parsePortSetting(QStringLiteral("21")), 21);
    EXPECT_EQ(parsePortSetting(QStringLiteral(" 2121 ")), 2121);
    EXPECT_EQ(parsePortSetting(QStringLiteral("ftp")), 21);
    EXPECT_EQ(parsePortSetting(QStringLiteral("FTP")), 21);
    EXPECT_EQ(parsePortSetting(QStringLiteral("0")), 0);
    EXPECT_EQ(parsePortSetting(QStringLiteral("65536")), 0);
    EXPECT_EQ(parsePortSetting(QStringLiteral("http")), 0);
    EXPECT_EQ(parsePortSetting(QString()), 0);
}

} // namespace
