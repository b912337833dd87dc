// Catalogue of reply forms: one named case per form, fed whole and byte by byte.
#include "core/ftp/ftpreplyparser.h"

#include <gtest/gtest.h>

using namespace loftwing::ftp;

namespace {

struct ReplyCase
{
    const char *name;
    QByteArray input;
    QList<int> codes;      // the complete replies, in order
    int linesOfFirst = 0;  // lines of the first reply
    bool failed = false;
    bool inReplyAtEnd = false;
};

std::vector<FtpReply> feedWhole(FtpReplyParser &parser, const QByteArray &input)
{
    parser.feed(input);
    std::vector<FtpReply> replies;
    FtpReply reply;
    while (parser.takeReply(reply))
        replies.push_back(reply);
    return replies;
}

std::vector<FtpReply> feedBytewise(FtpReplyParser &parser, const QByteArray &input)
{
    std::vector<FtpReply> replies;
    for (const char byte : input) {
        parser.feed(QByteArray(1, byte));
        FtpReply reply;
        while (parser.takeReply(reply))
            replies.push_back(reply);
    }
    return replies;
}

class ReplyCatalogue : public testing::TestWithParam<ReplyCase>
{
};

TEST_P(ReplyCatalogue, ParsesWholeAndBytewise)
{
    const ReplyCase &c = GetParam();
    for (const bool bytewise : {false, true}) {
        FtpReplyParser parser;
        const std::vector<FtpReply> replies = bytewise ? feedBytewise(parser, c.input) : feedWhole(parser, c.input);
        QList<int> codes;
        for (const FtpReply &reply : replies)
            codes.append(reply.code);
        EXPECT_EQ(codes, c.codes) << c.name << (bytewise ? " bytewise" : " whole");
        if (!replies.empty()) {
            EXPECT_EQ(replies.front().lines.size(), c.linesOfFirst) << c.name;
        }
        EXPECT_EQ(parser.failed(), c.failed) << c.name;
        EXPECT_EQ(parser.inReply(), c.inReplyAtEnd) << c.name;
    }
}

const ReplyCase kReplyCases[] = {
    {"single line", "220 Bereit\r\n", {220}, 1},
    {"bare LF", "220 Bereit\n331 Passwort\n", {220, 331}, 1},
    {"code alone", "226\r\n", {226}, 1},
    {"multi-line", "211-Features:\r\n MDTM\r\n UTF8\r\n211 End\r\n", {211}, 4},
    {"multi-line with other codes inside", "220-Hallo\r\n230 not the end\r\n220-still\r\n220 Ende\r\n", {220}, 4},
    {"multi-line ended by code alone", "250-a\r\n250\r\n", {250}, 2},
    {"multi-line mixed line ends", "230-a\nb\r\n230 c\n", {230}, 3},
    {"empty lines between replies", "\r\n220 a\r\n\r\n200 b\r\n", {220, 200}, 1},
    {"partial reply", "220-a\r\n220 b", {}, 0, false, true},
    {"two replies in one read", "150 Start\r\n226 Fertig\r\n", {150, 226}, 1},
    {"no code", "Hallo\r\n", {}, 0, true},
    {"code with letter after it", "220x\r\n", {}, 0, true},
    {"first digit 6", "600 nein\r\n", {}, 0, true},
    {"first digit 0", "099 nein\r\n", {}, 0, true},
    {"reply after a broken one is not taken", "hallo\r\n220 a\r\n", {}, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Forms, ReplyCatalogue, testing::ValuesIn(kReplyCases));

TEST(FtpReplyParser, KeepsTheLinesAndTheirText)
{
    FtpReplyParser parser;
    parser.feed("257-\"/a\" ist\r\n  hier\r\n257 Ende\r\n");
    FtpReply reply;
    ASSERT_TRUE(parser.takeReply(reply));
    EXPECT_EQ(reply.lines, (QStringList{"257-\"/a\" ist", "  hier", "257 Ende"}));
    EXPECT_EQ(reply.text(), QStringLiteral("257-\"/a\" ist\r\n  hier\r\n257 Ende"));
    EXPECT_EQ(reply.lastLine(), QStringLiteral("257 Ende"));
}

TEST(FtpReplyParser, DecodesUtf8AndFallsBackToLatin1)
{
    FtpReplyParser parser;
    parser.feed("257 \"/Grüße\"\r\n257 \"/Gr\xFC\xDF" "e\"\r\n");
    FtpReply first;
    FtpReply second;
    ASSERT_TRUE(parser.takeReply(first));
    ASSERT_TRUE(parser.takeReply(second));
    EXPECT_EQ(first.lines.first(), QStringLiteral("257 \"/Grüße\""));
    EXPECT_EQ(second.lines.first(), QStringLiteral("257 \"/Grüße\""));
}

TEST(FtpReplyParser, BoundsLineLengthAndReplySize)
{
    FtpReplyParser longLine;
    longLine.feed("220 " + QByteArray(FtpReplyParser::kMaxLineLength, 'a'));
    EXPECT_TRUE(longLine.failed());

    FtpReplyParser exactLine;
    exactLine.feed("220 " + QByteArray(FtpReplyParser::kMaxLineLength - 4, 'a') + "\r\n");
    EXPECT_FALSE(exactLine.failed());
    EXPECT_TRUE(exactLine.hasReply());

    // A multi-line reply that never ends is cut off by its size, however short its lines.
    FtpReplyParser endless;
    const QByteArray line = "x" + QByteArray(100, 'y') + "\r\n";
    endless.feed("220-start\r\n");
    for (int i = 0; i < 20000 && !endless.failed(); ++i)
        endless.feed(line);
    EXPECT_TRUE(endless.failed());
    EXPECT_FALSE(endless.hasReply());
}

TEST(FtpReplyTexts, Pwd)
{
    struct Case
    {
        const char *line;
        const char *folder;
    } const cases[] = {
        {"257 \"/\" is the current directory", "/"},
        {"257 \"/home/anna\"", "/home/anna"},
        {"257 \"/a \"\"b\"\" c\" created", "/a \"b\" c"},
        {"257 \"/ohne Ende", "/ohne Ende"},
        {"257 /plain is current", "/plain"},
        {"257 \"\"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parsePwdReply(QString::fromUtf8(c.line)), QString::fromUtf8(c.folder)) << c.line;
}

TEST(FtpReplyTexts, SizeAndAnnouncedSize)
{
    EXPECT_EQ(parseSizeReply(QStringLiteral("213 12345")), 12345);
    EXPECT_EQ(parseSizeReply(QStringLiteral("213 0")), 0);
    EXPECT_EQ(parseSizeReply(QStringLiteral("213 5000000000")), 5000000000LL);
    EXPECT_EQ(parseSizeReply(QStringLiteral("213 -5")), -1);
    EXPECT_EQ(parseSizeReply(QStringLiteral("213 viel")), -1);
    EXPECT_EQ(parseAnnouncedSize(QStringLiteral("150 Opening BINARY mode data connection for a.bin (4096 bytes).")), 4096);
    EXPECT_EQ(parseAnnouncedSize(QStringLiteral("150 File status okay (12 Bytes)")), 12);
    EXPECT_EQ(parseAnnouncedSize(QStringLiteral("150 Ok to send data.")), -1);
}

TEST(FtpReplyTexts, Features)
{
    FtpReply reply;
    reply.code = 211;
    reply.lines = {"211-Features:", " MDTM", " UTF8", " REST STREAM", "211 End"};
    EXPECT_EQ(parseFeatures(reply), (QStringList{"MDTM", "UTF8", "REST STREAM"}));
}

TEST(FtpReplyTexts, EscapesControlCharacters)
{
    EXPECT_EQ(escapeControlCharacters(QStringLiteral("a\x1b[31mb\tc\x7f")), QStringLiteral("a\\x1b[31mb\\x09c\\x7f"));
    EXPECT_EQ(escapeControlCharacters(QStringLiteral("Grüße")), QStringLiteral("Grüße"));
}

} // namespace
