// Feeds arbitrary bytes to the listing readers, as a LIST listing, as an MLSD listing and as one
// line of each, and checks what every entry must hold whatever the server sent.
#include "core/base/textforms.h"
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
    checkListing(listing, false);
    require(listing.entries.size() + listing.unrecognisedLines.size() <= input.size() / kShortestListingLine + 1,
            "more lines read than the input holds");
    checkListing(readMachineListing(input, reference), true);

    const QString line = QString::fromUtf8(input);
    const ParsedListingLine parsed = parseListingLine(line, reference);
    if (parsed.outcome == ParsedListingLine::Outcome::Entry)
        checkEntry(parsed.entry, false);
    const ParsedListingLine fact = parseMachineListingLine(line, reference);
    if (fact.outcome == ParsedListingLine::Outcome::Entry)
        checkEntry(fact.entry, true);
    return 0;
}
