// Feeds arbitrary control-connection bytes to the reply parser, once whole and once in pieces of
// changing sizes (as they arrive from a socket), and checks that both ways give the same replies
// and that every reply is well formed. The text helpers then read each reply line.
#include "core/ftp/ftpreplyparser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace loftwing::ftp;

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void collect(FtpReplyParser &parser, std::vector<FtpReply> &replies)
{
    FtpReply reply;
    while (parser.takeReply(reply))
        replies.push_back(reply);
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

void checkReply(const FtpReply &reply)
{
    require(reply.code >= 100 && reply.code <= 599, "reply code out of range");
    require(!reply.lines.isEmpty(), "reply without lines");
    require(reply.lines.size() <= FtpReplyParser::kMaxReplyLines + 1, "reply with too many lines");
    require(reply.lines.first().left(3) == QString::number(reply.code), "first line does not start with the code");
    for (const QString &line : reply.lines) {
        const QString shown = escapeControlCharacters(line);
        require(!hasControlCharacter(shown), "escaped text still holds a control character");
        require(shown.size() >= line.size(), "escaping lost characters");
        require(parseSizeReply(line) >= -1, "negative size");
        require(parseAnnouncedSize(line) >= -1, "negative announced size");
        parsePwdReply(line);
    }
    require(parseFeatures(reply).size() <= reply.lines.size(), "more features than lines");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the piece sizes of the second pass.
    const unsigned seed = data[0];
    const QByteArray input(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    FtpReplyParser whole;
    whole.feed(input);
    std::vector<FtpReply> wholeReplies;
    collect(whole, wholeReplies);

    FtpReplyParser pieces;
    std::vector<FtpReply> pieceReplies;
    qsizetype position = 0;
    unsigned step = seed;
    while (position < input.size()) {
        step = step * 1103515245u + 12345u;
        const qsizetype length = 1 + static_cast<qsizetype>((step >> 16) % (seed % 2 ? 7 : 300));
        pieces.feed(input.mid(position, length));
        collect(pieces, pieceReplies);
        position += length;
    }

    require(wholeReplies.size() == pieceReplies.size(), "reply count depends on how the bytes arrive");
    for (size_t i = 0; i < wholeReplies.size(); ++i) {
        require(wholeReplies[i].code == pieceReplies[i].code, "code depends on how the bytes arrive");
        require(wholeReplies[i].lines == pieceReplies[i].lines, "lines depend on how the bytes arrive");
        checkReply(wholeReplies[i]);
    }
    require(whole.failed() == pieces.failed(), "failure depends on how the bytes arrive");
    require(whole.failure() == pieces.failure(), "failure text depends on how the bytes arrive");
    require(whole.inReply() == pieces.inReply(), "open reply depends on how the bytes arrive");
    if (whole.failed()) {
        // A failed parser takes nothing more.
        whole.feed(QByteArrayLiteral("220 ok\r\n"));
        FtpReply reply;
        require(!whole.takeReply(reply), "a failed parser still made a reply");
    }
    return 0;
}
