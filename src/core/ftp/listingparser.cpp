#include "core/ftp/listingparser.h"

#include "core/base/textforms.h"
#include "core/ftp/ftpreplyparser.h"

#include <QDateTime>
#include <QVarLengthArray>

#include <array>
#include <limits>
#include <optional>

namespace loftwing::ftp {

namespace {

using namespace Qt::StringLiterals;
using Outcome = ParsedListingLine::Outcome;

// The month words of UNIX listings: English first, then German. A word found earlier in this
// table wins over one found earlier in the line.
constexpr std::array<std::array<char16_t, 3>, 24> kMonthWords = {{
    {u'j', u'a', u'n'}, {u'f', u'e', u'b'}, {u'm', u'a', u'r'}, {u'a', u'p', u'r'}, {u'm', u'a', u'y'},
    {u'j', u'u', u'n'}, {u'j', u'u', u'l'}, {u'a', u'u', u'g'}, {u's', u'e', u'p'}, {u'o', u'c', u't'},
    {u'n', u'o', u'v'}, {u'd', u'e', u'c'}, {u'j', u'a', u'n'}, {u'f', u'e', u'b'}, {u'm', u'\u00e4', u'r'},
    {u'a', u'p', u'r'}, {u'm', u'a', u'i'}, {u'j', u'u', u'n'}, {u'j', u'u', u'l'}, {u'a', u'u', u'g'},
    {u's', u'e', u'p'}, {u'o', u'k', u't'}, {u'n', u'o', u'v'}, {u'd', u'e', u'z'},
}};

constexpr char16_t kBlank = u' ';

// Only A to Z change, as the month search expects.
char16_t lowerLatinLetter(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

int monthWordIndex(char16_t a, char16_t b, char16_t c)
{
    for (size_t i = 0; i < kMonthWords.size(); ++i) {
        if (kMonthWords[i][0] == a && kMonthWords[i][1] == b && kMonthWords[i][2] == c)
            return int(i);
    }
    return -1;
}

// True when text is word (given in lower case), letters A to Z compared without their case.
bool sameWord(QStringView text, QLatin1StringView word)
{
    if (text.size() != word.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (lowerLatinLetter(text[i].unicode()) != word[i].unicode())
            return false;
    }
    return true;
}

bool startsWithWord(QStringView text, QLatin1StringView word)
{
    return text.size() >= word.size() && sameWord(text.left(word.size()), word);
}

// The month (1 to 12) of a month field by its first three letters, 13 when it names none.
int monthOfField(QStringView field)
{
    if (field.size() < 3)
        return 13;
    const int index = monthWordIndex(field[0].toLower().unicode(), field[1].toLower().unicode(),
                                     field[2].toLower().unicode());
    return index < 0 ? 13 : index % 12 + 1;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A whole non-negative decimal number that fits 64 bits.
std::optional<qint64> readCount(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (!isDigit(c))
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// A count whose digits may be grouped by thousands with "," or "." ("9,730", "1.234.567"), as
// Windows servers write sizes in some locales.
std::optional<qint64> readGroupedCount(QStringView text)
{
    const qsizetype separator = text.indexOf(QLatin1Char(',')) >= 0 ? text.indexOf(QLatin1Char(','))
                                                                   : text.indexOf(QLatin1Char('.'));
    if (separator < 0)
        return readCount(text);
    const QChar mark = text[separator];
    if (separator == 0 || separator > 3)
        return std::nullopt;
    QString digits = text.left(separator).toString();
    for (qsizetype at = separator; at < text.size(); at += 4) {
        if (text[at] != mark || at + 4 > text.size())
            return std::nullopt;
        digits += text.mid(at + 1, 3);
    }
    return readCount(digits);
}

std::optional<int> readSmallNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    const std::optional<qint64> value = readCount(text);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

void appendTwoDigits(QString &text, int value)
{
    text += QChar(u'0' + value / 10 % 10);
    text += QChar(u'0' + value % 10);
}

void appendYear(QString &text, int year)
{
    if (year >= 1000 && year <= 9999) {
        appendTwoDigits(text, year / 100);
        appendTwoDigits(text, year % 100);
    } else {
        text += QString::number(year);
    }
}

// "dd.mm.yyyy-hh:nn".
QString dateTimeText(int day, int month, int year, int hour, int minute)
{
    QString text;
    text.reserve(16);
    appendTwoDigits(text, day);
    text += u'.';
    appendTwoDigits(text, month);
    text += u'.';
    appendTwoDigits(text, year / 100);
    appendTwoDigits(text, year % 100);
    text += u'-';
    appendTwoDigits(text, hour);
    text += u':';
    appendTwoDigits(text, minute);
    return text;
}

QStringView trimBlanks(QStringView text)
{
    while (!text.isEmpty() && text.front() == kBlank)
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == kBlank)
        text.chop(1);
    return text;
}

// The nine permission characters of a UNIX line in three groups: characters 2 to 10 of the line
// with its runs of blanks reduced to one.
QString permissionGroups(QStringView line)
{
    std::array<char16_t, 10> reduced{};
    qsizetype length = 0;
    for (qsizetype i = 0; i < line.size() && length < qsizetype(reduced.size()); ++i) {
        if (line[i] == kBlank && i > 0 && line[i - 1] == kBlank)
            continue;
        reduced[size_t(length++)] = line[i].unicode();
    }
    std::array<char16_t, 11> groups{};
    qsizetype size = 0;
    for (qsizetype i = 1; i < length; ++i) {
        if (i == 4 || i == 7)
            groups[size_t(size++)] = kBlank;
        groups[size_t(size++)] = reduced[size_t(i)];
    }
    // The lines of a listing mostly share a few permission texts: the last one is kept and
    // shared rather than made again.
    thread_local QString last;
    const QStringView text(groups.data(), size);
    if (text != QStringView(last))
        last = text.toString();
    return last;
}

// The date's year moved back one when the date lies after today.
void correctYear(QString &dateText, const ListingReference &reference)
{
    const QStringView text(dateText);
    const std::optional<int> day = readSmallNumber(text.mid(0, 2));
    const std::optional<int> month = readSmallNumber(text.mid(3, 2));
    const std::optional<int> year = readSmallNumber(text.mid(6, 4));
    if (!day || !month || !year)
        return;
    const QDate date(*year, *month, *day);
    if (!date.isValid() || date <= reference.today)
        return;
    QString corrected;
    corrected.reserve(dateText.size());
    corrected += text.left(6);
    appendYear(corrected, reference.year - 1);
    corrected += text.mid(10);
    dateText = corrected;
}

ParsedListingLine parseUnixLine(QStringView line, const ListingReference &reference)
{
    ParsedListingLine result;
    // The runs of non-blanks, found in one pass.
    struct Span
    {
        qsizetype start;
        qsizetype end;
    };
    QVarLengthArray<Span, 24> tokens;
    const qsizetype length = line.size();
    const char16_t *const text = line.utf16();
    for (qsizetype i = 0; i < length;) {
        while (i < length && text[i] == kBlank)
            ++i;
        const qsizetype start = i;
        while (i < length && text[i] != kBlank)
            ++i;
        if (i > start)
            tokens.append({start, i});
    }

    // The date: the month word with a blank on both sides that comes first in the word table
    // (then first in the line) decides.
    qsizetype month = -1;
    int monthIndex = int(kMonthWords.size());
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        const Span &token = tokens[t];
        if (token.end - token.start != 3 || token.start == 0 || token.end == length)
            continue;
        const char16_t firstLetter = lowerLatinLetter(text[token.start]);
        if (firstLetter < u'a' || firstLetter > u'z')
            continue; // every month word begins with a letter from a to z
        const int index =
            monthWordIndex(firstLetter, lowerLatinLetter(text[token.start + 1]), lowerLatinLetter(text[token.start + 2]));
        if (index >= 0 && index < monthIndex) {
            month = t;
            monthIndex = index;
            if (index == 0)
                break;
        }
    }
    if (month < 0) {
        result.outcome = Outcome::Unrecognised;
        return result;
    }

    // The two fields after the month word are the day and the year or time; everything after
    // them is the name, inner and trailing blanks included. Fields are counted from there back.
    const qsizetype frontCount = std::min<qsizetype>(month + 3, tokens.size());
    const QStringView nameCandidate =
        month + 3 < tokens.size() ? line.mid(tokens[month + 3].start) : QStringView();
    const auto field = [&](qsizetype fromEnd) {
        const Span &token = tokens[frontCount - fromEnd];
        return line.mid(token.start, token.end - token.start);
    };

    ListingEntry &entry = result.entry;
    entry.isFolder = line.front() == u'd';
    entry.isLink = line.front() == u'l';
    entry.attributes = permissionGroups(line);
    if (frontCount + 1 < 7)
        return result; // names nothing: skipped

    const QStringView yearOrTime = field(1);
    const QStringView day = field(2);
    const QStringView monthField = field(3);
    const QStringView size = field(4);

    entry.name = nameCandidate.toString();
    entry.size = readCount(size).value_or(0);
    entry.sizeText = textforms::sizeText(quint64(entry.size));

    QString date;
    date.reserve(16);
    if (day.size() == 1)
        date += u'0';
    date += day;
    date += u'.';
    appendTwoDigits(date, monthOfField(monthField));
    date += u'.';
    if (yearOrTime.contains(u':')) {
        appendYear(date, reference.year);
        date += u'-';
        date += yearOrTime;
    } else {
        date += yearOrTime;
        date += QStringLiteral("-00:00");
    }
    correctYear(date, reference);
    entry.dateText = date;

    // A link of size 0 is taken for a folder; other links keep "name -> target" as their name.
    if (entry.isLink && entry.sizeText == QLatin1String("0")) {
        entry.isFolder = true;
        if (entry.name.size() > 4)
            entry.name = trimBlanks(entry.name).toString();
    }
    result.outcome = Outcome::Entry;
    return result;
}

// "mm-dd-yy" or "mm-dd-yyyy" and "hh:mmAM", "hh:mmPM" (or a 24-hour "hh:mm").
QString dosDateText(QStringView dateField, QStringView timeField, int referenceYear)
{
    QVarLengthArray<QStringView, 4> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= dateField.size(); ++i) {
        if (i == dateField.size() || dateField[i] == u'-') {
            parts.append(dateField.mid(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 3 || (parts[2].size() != 2 && parts[2].size() != 4))
        return {};
    const std::optional<int> month = readSmallNumber(parts[0]);
    const std::optional<int> day = readSmallNumber(parts[1]);
    std::optional<int> year = readSmallNumber(parts[2]);
    if (!month || !day || !year)
        return {};
    if (parts[2].size() == 2) {
        // The hundred years from 50 years before the reference year to 49 after it.
        int full = referenceYear / 100 * 100 + *year;
        if (full < referenceYear - 50)
            full += 100;
        else if (full > referenceYear + 49)
            full -= 100;
        year = full;
    }
    if (!QDate(*year, *month, *day).isValid())
        return {};

    QStringView time = timeField;
    int addHours = -1; // -1: a 24-hour time
    if (time.size() > 2) {
        const QStringView suffix = time.right(2);
        if (sameWord(suffix, "am"_L1))
            addHours = 0;
        else if (sameWord(suffix, "pm"_L1))
            addHours = 12;
        if (addHours >= 0)
            time.chop(2);
    }
    const qsizetype colon = time.indexOf(u':');
    if (colon < 0)
        return {};
    std::optional<int> hour = readSmallNumber(time.left(colon));
    const std::optional<int> minute = readSmallNumber(time.mid(colon + 1));
    if (!hour || !minute || *minute > 59)
        return {};
    if (addHours >= 0) {
        if (*hour < 1 || *hour > 12)
            return {};
        hour = *hour % 12 + addHours;
    } else if (*hour > 23) {
        return {};
    }
    return dateTimeText(*day, *month, *year, *hour, *minute);
}

ParsedListingLine parseDosLine(QStringView line, const ListingReference &reference)
{
    ParsedListingLine result;
    ListingEntry &entry = result.entry;
    entry.attributes = QStringLiteral(".");
    // The name starts in column 40 and keeps its blanks.
    constexpr qsizetype kNameColumn = 39;
    if (line.size() > kNameColumn)
        entry.name = line.mid(kNameColumn).toString();

    QVarLengthArray<QStringView, 4> fields;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= line.size() && fields.size() < 3; ++i) {
        const bool blank = i == line.size() || line[i] == kBlank;
        if (blank && start >= 0) {
            fields.append(line.mid(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    const QStringView sizeField = fields.size() >= 3 ? fields[2] : QStringView();
    if (sizeField == u"<DIR>") {
        entry.isFolder = true;
        entry.size = 0;
        entry.sizeText = QStringLiteral("0");
    } else if (const std::optional<qint64> size = readGroupedCount(sizeField)) {
        entry.size = *size;
        entry.sizeText = textforms::sizeText(quint64(*size));
    } else {
        result.outcome = Outcome::ConversionError;
        return result;
    }
    entry.dateText = dosDateText(fields[0], fields[1], reference.year);
    result.outcome = Outcome::Entry;
    return result;
}

void finishEntry(ParsedListingLine &result)
{
    if (result.outcome != Outcome::Entry)
        return;
    const QString &name = result.entry.name;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        result.entry.isFolder = true;
    if (name.isEmpty())
        result.outcome = Outcome::Skipped;
}

// The nine permission characters of the last three octal digits of a mode: "755" gives
// "rwx r-x r-x".
QString permissionGroupsOfMode(QStringView mode)
{
    if (mode.size() < 3)
        return {};
    const QStringView digits = mode.right(3);
    QString text;
    text.reserve(11);
    for (qsizetype i = 0; i < 3; ++i) {
        const char16_t digit = digits[i].unicode();
        if (digit < u'0' || digit > u'7')
            return {};
        const int bits = digit - u'0';
        if (i > 0)
            text += kBlank;
        text += QChar(bits & 4 ? u'r' : u'-');
        text += QChar(bits & 2 ? u'w' : u'-');
        text += QChar(bits & 1 ? u'x' : u'-');
    }
    return text;
}

// The UTC offsets of a zone, remembered from one transition to the next: the lines of one
// listing mostly fall between the same two transitions.
class ZoneOffsets
{
public:
    explicit ZoneOffsets(const QTimeZone &zone) : m_zone(zone) {}

    int offsetAt(qint64 utcSeconds)
    {
        if (utcSeconds >= m_validFrom && utcSeconds < m_validTo)
            return m_offset;
        const QDateTime at = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC);
        m_offset = m_zone.offsetFromUtc(at);
        m_validFrom = std::numeric_limits<qint64>::min();
        m_validTo = std::numeric_limits<qint64>::max();
        if (m_zone.hasTransitions()) {
            const QTimeZone::OffsetData before = m_zone.previousTransition(at.addSecs(1));
            const QTimeZone::OffsetData after = m_zone.nextTransition(at);
            if (before.atUtc.isValid())
                m_validFrom = before.atUtc.toSecsSinceEpoch();
            if (after.atUtc.isValid())
                m_validTo = after.atUtc.toSecsSinceEpoch();
            if (!before.atUtc.isValid() || !after.atUtc.isValid()) {
                // Without both ends known, only this very second is certain.
                m_validFrom = utcSeconds;
                m_validTo = utcSeconds + 1;
            }
        }
        return m_offset;
    }

private:
    QTimeZone m_zone;
    qint64 m_validFrom = 1;
    qint64 m_validTo = 0;
    int m_offset = 0;
};

constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kSecondsPerDay = 86400;

// "YYYYMMDDHHMMSS" (fractions ignored), a UTC time, as the date text of the zone.
QString machineTimeText(QStringView value, ZoneOffsets &offsets)
{
    if (value.size() < 14)
        return {};
    const std::optional<int> year = readSmallNumber(value.mid(0, 4));
    const std::optional<int> month = readSmallNumber(value.mid(4, 2));
    const std::optional<int> day = readSmallNumber(value.mid(6, 2));
    const std::optional<int> hour = readSmallNumber(value.mid(8, 2));
    const std::optional<int> minute = readSmallNumber(value.mid(10, 2));
    const std::optional<int> second = readSmallNumber(value.mid(12, 2));
    if (!year || !month || !day || !hour || !minute || !second)
        return {};
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second == 60 ? 59 : *second);
    if (!date.isValid() || !time.isValid())
        return {};
    const qint64 utc = (date.toJulianDay() - kUnixEpochJulianDay) * kSecondsPerDay + time.msecsSinceStartOfDay() / 1000;
    const qint64 local = utc + offsets.offsetAt(utc);
    const qint64 localDays = local >= 0 ? local / kSecondsPerDay : (local - kSecondsPerDay + 1) / kSecondsPerDay;
    const QDate localDate = QDate::fromJulianDay(localDays + kUnixEpochJulianDay);
    const int secondOfDay = int(local - localDays * kSecondsPerDay);
    return dateTimeText(localDate.day(), localDate.month(), localDate.year(), secondOfDay / 3600,
                        secondOfDay / 60 % 60);
}

template <typename ParseLine>
ListingReadResult readLines(const QByteArray &listing, qsizetype shortest, ParseLine parseLine)
{
    ListingReadResult result;
    const char *const data = listing.constData();
    const qsizetype size = listing.size();
    result.entries.reserve(size / 64 + 1);
    QString line; // reused from line to line
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        bool ascii = true;
        while (end < size && data[end] != '\n' && data[end] != '\r') {
            ascii = ascii && static_cast<unsigned char>(data[end]) < 0x80;
            ++end;
        }
        const qsizetype length = end - start;
        const qsizetype next = end + (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
        // A line is never shorter in bytes than in characters.
        if (length >= shortest) {
            if (ascii) {
                line.resize(length);
                char16_t *const characters = reinterpret_cast<char16_t *>(line.data());
                for (qsizetype i = 0; i < length; ++i)
                    characters[i] = static_cast<unsigned char>(data[start + i]);
            } else {
                line = decodeReplyLine(QByteArray::fromRawData(data + start, length));
            }
            if (line.size() >= shortest) {
                ParsedListingLine parsed = parseLine(QStringView(line));
                switch (parsed.outcome) {
                case Outcome::Entry:
                    result.entries.append(std::move(parsed.entry));
                    break;
                case Outcome::Unrecognised:
                    result.unrecognisedLines.append(line);
                    break;
                case Outcome::ConversionError:
                    result.sizeErrorLines.append(line);
                    break;
                case Outcome::Skipped:
                    break;
                }
            }
        }
        start = next;
    }
    return result;
}

} // namespace

ParsedListingLine parseListingLine(QStringView line, const ListingReference &reference)
{
    ParsedListingLine result;
    if (line.isEmpty())
        return result;
    const QChar first = line.front();
    if (first == u'-' || first == u'd' || first == u'f' || first == u'l')
        result = parseUnixLine(line, reference);
    else if (isDigit(first))
        result = parseDosLine(line, reference);
    finishEntry(result);
    return result;
}

namespace {

ParsedListingLine parseFactLine(QStringView line, ZoneOffsets &offsets)
{
    ParsedListingLine result;
    const qsizetype space = line.indexOf(kBlank);
    if (space <= 0 || space + 1 >= line.size())
        return result;
    ListingEntry &entry = result.entry;
    entry.name = line.mid(space + 1).toString();

    bool typed = false;
    const QStringView facts = line.left(space);
    qsizetype start = 0;
    while (start < facts.size()) {
        qsizetype end = facts.indexOf(u';', start);
        if (end < 0)
            end = facts.size();
        const QStringView fact = facts.mid(start, end - start);
        start = end + 1;
        const qsizetype equals = fact.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QStringView key = fact.left(equals);
        const QStringView value = fact.mid(equals + 1);
        if (sameWord(key, "type"_L1)) {
            typed = true;
            if (sameWord(value, "dir"_L1)) {
                entry.isFolder = true;
            } else if (sameWord(value, "cdir"_L1)) {
                entry.isFolder = true;
                entry.name = QStringLiteral(".");
            } else if (sameWord(value, "pdir"_L1)) {
                entry.isFolder = true;
                entry.name = QStringLiteral("..");
            } else if (startsWithWord(value, "os.unix=slink"_L1)
                       || startsWithWord(value, "os.unix=symlink"_L1)) {
                entry.isLink = true;
            }
        } else if (sameWord(key, "size"_L1)) {
            if (const std::optional<qint64> size = readCount(value)) {
                entry.size = *size;
                entry.sizeText = textforms::sizeText(quint64(*size));
            }
        } else if (sameWord(key, "modify"_L1)) {
            entry.dateText = machineTimeText(value, offsets);
        } else if (sameWord(key, "unique"_L1)) {
            entry.unique = value.toString();
        } else if (sameWord(key, "unix.mode"_L1)) {
            entry.attributes = permissionGroupsOfMode(value);
        }
    }
    if (!typed)
        return result;
    if (entry.isFolder && entry.size < 0) {
        entry.size = 0;
        entry.sizeText = QStringLiteral("0");
    }
    result.outcome = Outcome::Entry;
    finishEntry(result);
    return result;
}

} // namespace

ParsedListingLine parseMachineListingLine(QStringView line, const ListingReference &reference)
{
    ZoneOffsets offsets(reference.zone);
    return parseFactLine(line, offsets);
}

ListingReadResult readListing(const QByteArray &listing, const ListingReference &reference)
{
    return readLines(listing, kShortestListingLine,
                     [&reference](QStringView line) { return parseListingLine(line, reference); });
}

ListingReadResult readMachineListing(const QByteArray &listing, const ListingReference &reference)
{
    ZoneOffsets offsets(reference.zone);
    return readLines(listing, 1, [&offsets](QStringView line) { return parseFactLine(line, offsets); });
}

QString sizeErrorText(const QString &line)
{
    return QStringLiteral("Größe ist kein gültiger Integerwert: ") + escapeControlCharacters(line);
}

QString isoDateText(const QString &dateText)
{
    if (dateText.size() != 16 || dateText[2] != u'.' || dateText[5] != u'.' || dateText[10] != u'-')
        return dateText;
    return dateText.mid(6, 4) + u'-' + dateText.mid(3, 2) + u'-' + dateText.left(2) + u' ' + dateText.mid(11);
}

} // namespace loftwing::ftp
