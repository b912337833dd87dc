// Feeds arbitrary bytes to the listing readers, as a LIST listing, as an MLSD listing and as one
// line of each, and checks what every entry must hold whatever the server sent. The bytes are also
// read behind the front of a UNIX and of a DOS line, so that they reach the date and size fields.
// A listing must read exactly as its lines read one by one: what the readers keep from line to
// line must never change a result.
#include "core/base/textforms.h"
#include "core/ftp/ftpreplyparser.h"
#include "core/ftp/listingparser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace loftwing::ftp;

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void checkEntry(const ListingEntry &entry, bool machine)
{
    require(!entry.name.isEmpty(), "entry without a name");
    require(entry.size >= -1, "negative size");
    if (entry.size >= 0)
        require(loftwing::textforms::sizeOfText(entry.sizeText) == entry.size, "size text and size differ");
    else
        require(entry.sizeText.isEmpty(), "size text for an unknown size");
    if (entry.name == QLatin1String(".") || entry.name == QLatin1String(".."))
        require(entry.isFolder, "dot entry that is no folder");
    if (machine)
        require(entry.dateText.isEmpty() || entry.dateText.size() == 16, "MLSD date text of odd length");
    isoDateText(entry.dateText);
}

void checkListing(const ListingReadResult &result, bool machine)
{
    for (const ListingEntry &entry : result.entries)
        checkEntry(entry, machine);
}

bool sameEntry(const ListingEntry &a, const ListingEntry &b)
{
    return a.name == b.name && a.dateText == b.dateText && a.sizeText == b.sizeText && a.size == b.size
           && a.attributes == b.attributes && a.isFolder == b.isFolder && a.isLink == b.isLink && a.unique == b.unique;
}

// The lines of a listing as the readers split and decode them.
QStringList linesOf(const QByteArray &listing)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < listing.size()) {
        qsizetype end = start;
        while (end < listing.size() && listing[end] != '\n' && listing[end] != '\r')
            ++end;
        lines.append(decodeReplyLine(listing.mid(start, end - start)));
        start = end + (end + 1 < listing.size() && listing[end] == '\r' && listing[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// The listing read whole against its lines read one by one.
void checkLineByLine(const QByteArray &listing, const ListingReference &reference, bool machine)
{
    const ListingReadResult whole = machine ? readMachineListing(listing, reference) : readListing(listing, reference);
    checkListing(whole, machine);
    qsizetype entry = 0;
    qsizetype unrecognised = 0;
    qsizetype sizeErrors = 0;
    for (const QString &line : linesOf(listing)) {
        if (line.isEmpty() || (!machine && line.size() < kShortestListingLine))
            continue;
        const ParsedListingLine parsed =
            machine ? parseMachineListingLine(line, reference) : parseListingLine(line, reference);
        switch (parsed.outcome) {
        case ParsedListingLine::Outcome::Entry:
            require(entry < whole.entries.size(), "an entry of a line is missing in the listing");
            require(sameEntry(whole.entries[entry++], parsed.entry), "a line reads differently within a listing");
            // The name is the end of the line, or the part of it a link of size 0 keeps.
            if (!machine)
                require(line.endsWith(parsed.entry.name) || (parsed.entry.isLink && line.contains(parsed.entry.name)),
                        "a name that is not taken from its line");
            break;
        case ParsedListingLine::Outcome::Unrecognised:
            require(unrecognised < whole.unrecognisedLines.size() && whole.unrecognisedLines[unrecognised++] == line,
                    "an unrecognised line is not reported as it is");
            break;
        case ParsedListingLine::Outcome::ConversionError:
            require(sizeErrors < whole.sizeErrorLines.size() && whole.sizeErrorLines[sizeErrors++] == line,
                    "a size error is not reported as it is");
            break;
        case ParsedListingLine::Outcome::Skipped:
            break;
        }
    }
    require(entry == whole.entries.size() && unrecognised == whole.unrecognisedLines.size()
                && sizeErrors == whole.sizeErrorLines.size(),
            "the listing holds lines its lines do not give");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the reference year, so that the year rules see many days.
    const int year = 1990 + data[0] % 60;
    const ListingReference reference{year, QDate(year, 1 + data[0] % 12, 1 + data[0] % 28), QTimeZone::utc()};
    const QByteArray input(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    const ListingReadResult listing = readListing(input, reference);
    require(listing.entries.size() + listing.unrecognisedLines.size() <= input.size() / kShortestListingLine + 1,
            "more lines read than the input holds");
    checkLineByLine(input, reference, false);
    checkLineByLine(input, reference, true);
    checkLineByLine("-rw-r--r--   1 ftp      ftp         " + input, reference, false);
    checkLineByLine("12-31-1999  12:05AM  " + input, reference, false);

    const QString line = QString::fromUtf8(input);
    const ParsedListingLine parsed = parseListingLine(line, reference);
    if (parsed.outcome == ParsedListingLine::Outcome::Entry)
        checkEntry(parsed.entry, false);
    const ParsedListingLine fact = parseMachineListingLine(line, reference);
    if (fact.outcome == ParsedListingLine::Outcome::Entry)
        checkEntry(fact.entry, true);
    return 0;
}
