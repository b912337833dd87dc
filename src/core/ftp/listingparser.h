#pragma once

#include "core/remote/remotelisting.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimeZone>

// Reading the folder listings an FTP server sends: the lines of LIST in the UNIX form (as ls -l
// writes them) and the DOS form of Windows servers, and the fact lines of MLSD (RFC 3659). Pure
// functions of their input; the date they compare with is passed in.
namespace loftwing::ftp {

// The entries are the program's own, shared with every protocol.
using loftwing::ListingEntry;
using loftwing::ListingReadResult;

// What a listing line's dates are read against: a year given only as a time is the reference
// year, and a date after today is moved back a year. MLSD times (UTC) are shown in the zone.
struct ListingReference
{
    int year = 0;
    QDate today;
    QTimeZone zone = QTimeZone::systemTimeZone();

    static ListingReference of(const QDate &today) { return {today.year(), today, QTimeZone::systemTimeZone()}; }
};

struct ParsedListingLine
{
    enum class Outcome {
        Entry,          // entry holds the line's entry (its name is never empty)
        Skipped,        // a line of neither form, or one that names nothing
        Unrecognised,   // a UNIX line without a month word: the caller may tell the user
        ConversionError // a DOS line whose size field is not a number: the line is skipped
    };
    Outcome outcome = Outcome::Skipped;
    ListingEntry entry;
};

// Lines shorter than this are not entries ("total 8").
inline constexpr qsizetype kShortestListingLine = 20;

// One LIST line, without its line end. The first character picks the form: "-", "d", "f", "l"
// UNIX; a digit DOS; anything else is skipped.
ParsedListingLine parseListingLine(QStringView line, const ListingReference &reference);

// One MLSD line: "type=file;size=12;modify=20070310140500; name". type cdir becomes ".", pdir
// "..", an OS-specific link type a link. Skipped when it has no name or no facts.
ParsedListingLine parseMachineListingLine(QStringView line, const ListingReference &reference);

// A whole listing, split at CR LF, CR or LF; each line is read as UTF-8, or Latin-1 where it is
// not valid UTF-8. Unrecognised lines are UNIX lines without a month word; a DOS line whose size
// field is no number is a size error. Both are skipped and the reading goes on.
// LIST: lines shorter than kShortestListingLine are skipped; a conversion error ends the reading.
ListingReadResult readListing(const QByteArray &listing, const ListingReference &reference);
// MLSD: every line counts; lines that are not fact lines are skipped.
ListingReadResult readMachineListing(const QByteArray &listing, const ListingReference &reference);

// What the user is told of a line whose size could not be read (control characters escaped).
QString sizeErrorText(const QString &line);

// "dd.mm.yyyy-hh:nn" as "yyyy-mm-dd hh:nn"; other texts come back unchanged.
QString isoDateText(const QString &dateText);

} // namespace loftwing::ftp
