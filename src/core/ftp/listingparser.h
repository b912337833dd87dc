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
//
// UNIX lines carry their date in many forms: "Mar 10 14:05", "Dec 24  2006", the day first
// ("29 Jul 02:27"), German ("26. Juli, 20:10", "2.   Okt.  2003"), "Oct 08, 2002 09:47", ISO
// ("2005-06-07 21:22", also with seconds and zone), numbers only ("3 29 03:26", "09-26 2000",
// "1999/10/12", "24-04-2003", "2004.07.15"), or none; owner and group may be missing and sizes
// grouped by thousands. The name is what follows the date after one blank, so that its blanks
// stay (NetWare lines, which align their names, start it at its first character).
// DOS lines: month, day and year with "-" (also day first where the month cannot be one), "/"
// or "." (German, day first), or the year first; 12- or 24-hour times, also with seconds or "AM"
// apart; the name follows the size after one blank, or "<DIR>" after ten.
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
        Unrecognised,   // a UNIX line without a date of a known form: the caller may tell the user
        ConversionError // a DOS line whose size field is not a number: the line is skipped
    };
    Outcome outcome = Outcome::Skipped;
    ListingEntry entry;
};

// Lines shorter than this are not entries ("total 8").
inline constexpr qsizetype kShortestListingLine = 20;

// One LIST line, without its line end. The first character picks the form: "-", "d", "f", "l"
// UNIX; a digit DOS; anything else is skipped. A time of 24:00 is the start of the next day.
ParsedListingLine parseListingLine(QStringView line, const ListingReference &reference);

// One MLSD line: "type=file;size=12;modify=20070310140500; name". type cdir becomes ".", pdir
// "..", an OS-specific link type a link. Skipped when it has no name or no facts.
ParsedListingLine parseMachineListingLine(QStringView line, const ListingReference &reference);

// A whole listing, split at CR LF, CR or LF; each line is read as UTF-8, or Latin-1 where it is
// not valid UTF-8. Unrecognised lines are UNIX lines without a date of a known form (also where
// the fields behind the size look like a date of another); a DOS line whose size field is no
// number is a size error. Both are skipped and the reading goes on.
// LIST: lines shorter than kShortestListingLine are skipped; a conversion error ends the reading.
ListingReadResult readListing(const QByteArray &listing, const ListingReference &reference);
// MLSD: every line counts; lines that are not fact lines are skipped.
ListingReadResult readMachineListing(const QByteArray &listing, const ListingReference &reference);

// What the user is told of a line whose size could not be read (control characters escaped).
QString sizeErrorText(const QString &line);

// "dd.mm.yyyy-hh:nn" as "yyyy-mm-dd hh:nn"; other texts come back unchanged.
QString isoDateText(const QString &dateText);

} // namespace loftwing::ftp
