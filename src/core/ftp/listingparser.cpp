#include "core/ftp/listingparser.h"

#include "core/base/textforms.h"
#include "core/ftp/ftpreplyparser.h"

#include <QDateTime>
#include <QVarLengthArray>

#include <algorithm>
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

// The whole month names a longer month word may shorten ("Juli", "Sept.", "Oktober"), in the
// order of kMonthWords.
constexpr std::array<std::u16string_view, 24> kMonthNames = {
    u"january", u"february", u"march",  u"april",  u"may",      u"june",    u"july",     u"august",
    u"september", u"october", u"november", u"december", u"januar", u"februar", u"m\u00e4rz", u"april",
    u"mai",     u"juni",     u"juli",   u"august", u"september", u"oktober", u"november", u"dezember",
};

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

// The first place of c in text from from on, or -1: a plain loop, as the fields searched are a
// few characters long.
qsizetype findCharacter(QStringView text, char16_t c, qsizetype from = 0)
{
    const char16_t *const characters = text.utf16();
    for (qsizetype i = from; i < text.size(); ++i) {
        if (characters[i] == c)
            return i;
    }
    return -1;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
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
// Windows servers and servers in a German locale write sizes.
std::optional<qint64> readGroupedCount(QStringView text)
{
    qsizetype comma = -1;
    qsizetype dot = -1;
    for (qsizetype i = 0; i < text.size() && comma < 0; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u',')
            comma = i;
        else if (c == u'.' && dot < 0)
            dot = i;
    }
    const qsizetype separator = comma >= 0 ? comma : dot;
    if (separator < 0)
        return readCount(text);
    const char16_t mark = text[separator].unicode();
    if (separator == 0 || separator > 3 || (text.size() - separator) % 4 != 0)
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((i - separator) % 4 == 0 && i >= separator) {
            if (c != mark)
                return std::nullopt;
            continue;
        }
        if (!isDigit(c))
            return std::nullopt;
        const int digit = c - u'0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<int> readSmallNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// A number of one or two digits.
int readOneOrTwoDigits(QStringView text)
{
    if (text.isEmpty() || text.size() > 2 || !isDigit(text[0]) || (text.size() == 2 && !isDigit(text[1])))
        return -1;
    return text.size() == 1 ? text[0].unicode() - u'0' : (text[0].unicode() - u'0') * 10 + (text[1].unicode() - u'0');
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

// Calendar days as QDate counts them (proleptic Gregorian, no year 0), without making a QDate
// for every line.
struct CalendarDay
{
    int year = 0;
    int month = 0;
    int day = 0;

    // Comparable as a number: later days give larger keys.
    qint64 key() const { return qint64(year) * 10000 + month * 100 + day; }
};

bool isLeapYear(int year)
{
    if (year < 1)
        ++year; // 1 BC is year -1 in QDate and a leap year
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int daysInMonth(int year, int month)
{
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[size_t(month - 1)];
}

bool isValidDay(const CalendarDay &date)
{
    return date.year != 0 && date.month >= 1 && date.month <= 12 && date.day >= 1
           && date.day <= daysInMonth(date.year, date.month);
}

// The day after date; used for a time of 24:00, which is the start of the next day.
CalendarDay nextDay(CalendarDay date)
{
    if (++date.day > daysInMonth(date.year, date.month)) {
        date.day = 1;
        if (++date.month > 12) {
            date.month = 1;
            date.year = date.year == -1 ? 1 : date.year + 1;
        }
    }
    return date;
}

// Days since 1 January 1970 of a day in the proleptic Gregorian calendar counted with a year 0
// (the astronomical count), and back.
qint64 daysFromCivil(qint64 year, int month, int day)
{
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CalendarDay civilFromDays(qint64 days)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    qint64 year = yearOfEra + era * 400 + (month <= 2);
    if (year <= 0)
        --year; // QDate has no year 0
    return {int(year), month, day};
}

// A clock time of a listing line: "14:05", "9:05", "21:22:33", "21:22:33.123456789". 24:00 is
// accepted as the end of the day; seconds are dropped.
struct ClockTime
{
    int hour = 0;
    int minute = 0;
};

std::optional<ClockTime> readClockTime(QStringView text)
{
    const qsizetype colon = text.size() > 2 && text[2] == u':' ? 2 : text.size() > 1 && text[1] == u':' ? 1 : -1;
    if (colon < 0 || text.size() < colon + 3)
        return std::nullopt;
    const int hour = readOneOrTwoDigits(text.left(colon));
    const int minute = readOneOrTwoDigits(text.mid(colon + 1, 2));
    if (hour < 0 || minute < 0 || minute > 59 || hour > 24 || (hour == 24 && minute != 0))
        return std::nullopt;
    QStringView rest = text.mid(colon + 3);
    if (!rest.isEmpty()) {
        if (rest.size() < 3 || rest[0] != u':')
            return std::nullopt;
        const int second = readOneOrTwoDigits(rest.mid(1, 2));
        if (second < 0 || second > 60 || (hour == 24 && second != 0))
            return std::nullopt;
        rest = rest.mid(3);
        if (!rest.isEmpty() && (rest[0] != u'.' || !allDigits(rest.mid(1))))
            return std::nullopt;
    }
    return ClockTime{hour, minute};
}

bool isClockTime(QStringView text)
{
    return readClockTime(text).has_value();
}

// A year of four digits.
int readYear(QStringView text)
{
    if (text.size() != 4 || !allDigits(text))
        return -1;
    const int year = *readSmallNumber(text);
    return year >= 1 ? year : -1;
}

// A day of the month of one or two digits, followed by one of the given marks or nothing: "7",
// "26.", "08,".
int readDayField(QStringView text, QLatin1StringView marks)
{
    if (!text.isEmpty()) {
        const char16_t last = text.back().unicode();
        for (const char mark : marks) {
            if (last == char16_t(mark)) {
                text.chop(1);
                break;
            }
        }
    }
    const int day = readOneOrTwoDigits(text);
    return day >= 1 && day <= 31 ? day : -1;
}

// The hundred years from 50 years before the reference year to 49 after it.
int fullYear(int twoDigitYear, int referenceYear)
{
    int full = referenceYear / 100 * 100 + twoDigitYear;
    if (full < referenceYear - 50)
        full += 100;
    else if (full > referenceYear + 49)
        full -= 100;
    return full;
}

// A date written as three numbers in one field, as the DOS form and some UNIX servers write it:
// "05-01-07" and "12-31-1999" (month first), "24-04-2003" (day first where the month would be
// too big), "15.07.2004" (German, day first), "2004.07.15", "1999/10/12", "2005-06-07" (year
// first). Two-digit years only where twoDigitYears is set.
std::optional<CalendarDay> readNumericDate(QStringView field, int referenceYear, bool twoDigitYears)
{
    std::array<QStringView, 3> parts;
    char16_t separator = 0;
    qsizetype count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= field.size(); ++i) {
        if (i < field.size()) {
            const char16_t c = field[i].unicode();
            if (isDigit(c))
                continue;
            if (c != u'-' && c != u'/' && c != u'.')
                return std::nullopt;
            if (separator == 0)
                separator = c;
            else if (c != separator)
                return std::nullopt;
        }
        if (count == 3)
            return std::nullopt;
        parts[size_t(count++)] = field.mid(start, i - start);
        start = i + 1;
    }
    if (count != 3)
        return std::nullopt;
    if (parts[0].size() == 4) {
        const CalendarDay date{*readSmallNumber(parts[0]), readOneOrTwoDigits(parts[1]), readOneOrTwoDigits(parts[2])};
        return isValidDay(date) ? std::optional(date) : std::nullopt;
    }
    if (parts[2].size() != 4 && (parts[2].size() != 2 || !twoDigitYears))
        return std::nullopt;
    const std::optional<int> first = readSmallNumber(parts[0]);
    const std::optional<int> second = readSmallNumber(parts[1]);
    std::optional<int> year = readSmallNumber(parts[2]);
    if (!first || !second || !year)
        return std::nullopt;
    if (parts[2].size() == 2)
        year = fullYear(*year, referenceYear);
    const CalendarDay monthFirst{*year, *first, *second};
    const CalendarDay dayFirst{*year, *second, *first};
    if (separator == u'.')
        return isValidDay(dayFirst) ? std::optional(dayFirst) : std::nullopt;
    if (isValidDay(monthFirst))
        return monthFirst;
    return isValidDay(dayFirst) ? std::optional(dayFirst) : std::nullopt;
}

// A month and day in one field: "09-26", "06-07".
std::optional<CalendarDay> readMonthAndDay(QStringView field)
{
    if (field.size() < 3 || field.size() > 5)
        return std::nullopt;
    const qsizetype dash = findCharacter(field, u'-');
    if (dash < 0)
        return std::nullopt;
    const int month = readOneOrTwoDigits(field.left(dash));
    const int day = readOneOrTwoDigits(field.mid(dash + 1));
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return CalendarDay{0, month, day};
}

// The month of a month word as servers write it besides the three letters of the table: a
// whole or shortened name, with a dot and a comma after it ("Juli", "Okt.", "Jan.,", "Sept",
// "Mrz"). 0 when the field is none.
int monthOfWord(QStringView field)
{
    if (!field.isEmpty() && field.back() == u',')
        field.chop(1);
    if (!field.isEmpty() && field.back() == u'.')
        field.chop(1);
    if (field.size() < 3 || field.size() > 9)
        return 0;
    // Most fields are no month word: their first three letters decide that quickly.
    const auto lowerLetter = [](QChar c) {
        return c.unicode() == u'\u00c4' ? u'\u00e4' : lowerLatinLetter(c.unicode());
    };
    if (monthWordIndex(lowerLetter(field[0]), lowerLetter(field[1]), lowerLetter(field[2])) < 0
        && !sameWord(field, "mrz"_L1))
        return 0;
    std::array<char16_t, 9> lower{};
    for (qsizetype i = 0; i < field.size(); ++i) {
        char16_t c = field[i].unicode();
        if (c == u'\u00c4')
            c = u'\u00e4';
        lower[size_t(i)] = lowerLatinLetter(c);
    }
    const std::u16string_view word(lower.data(), size_t(field.size()));
    if (word == u"mrz")
        return 3;
    const int index = monthWordIndex(lower[0], lower[1], lower[2]);
    if (index < 0)
        return 0;
    const int month = index % 12;
    if (kMonthNames[size_t(month)].substr(0, word.size()) == word
        || kMonthNames[size_t(month + 12)].substr(0, word.size()) == word)
        return month + 1;
    return 0;
}

// The runs of non-blanks of a line.
struct Span
{
    qsizetype start;
    qsizetype end;
};
using Tokens = QVarLengthArray<Span, 24>;

// Where the date of a UNIX line was found and what it says.
struct FoundDate
{
    qsizetype first = -1; // the token the date starts with; the size is the token before it
    qsizetype last = -1;  // the token it ends with; the name follows
    CalendarDay day;
    ClockTime time;
    bool yearGiven = false;
};

// The date texts of a listing: many lines share a date, and the text made once is handed out
// again (the copies share one buffer). A small table indexed by the date's value.
class DateTexts
{
public:
    // "dd.mm.yyyy-hh:nn" of a day with a four-digit year and a time of the day.
    QString of(const CalendarDay &day, int hour, int minute)
    {
        const qint64 key = (day.key() * 100 + hour) * 100 + minute;
        Slot &slot = m_slots[size_t((key ^ (key >> 7)) % kSlotCount)];
        if (slot.key == key && !slot.text.isNull())
            return slot.text;
        std::array<char16_t, 16> text{};
        const auto put = [&text](size_t at, int value) {
            text[at] = char16_t(u'0' + value / 10 % 10);
            text[at + 1] = char16_t(u'0' + value % 10);
        };
        put(0, day.day);
        text[2] = u'.';
        put(3, day.month);
        text[5] = u'.';
        put(6, day.year / 100);
        put(8, day.year % 100);
        text[10] = u'-';
        put(11, hour);
        text[13] = u':';
        put(14, minute);
        slot.key = key;
        slot.text = QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
        return slot.text;
    }

private:
    static constexpr size_t kSlotCount = 61;
    struct Slot
    {
        qint64 key = -1;
        QString text;
    };
    std::array<Slot, kSlotCount> m_slots;
};

// A text made for one line that the next lines mostly share: kept and handed out again (the
// copies share one buffer) until a different one is needed.
class RecentText
{
public:
    const QString &of(QStringView text)
    {
        if (text != QStringView(m_text))
            m_text = text.toString();
        return m_text;
    }

private:
    QString m_text;
};

// Reads the LIST lines of one listing against one reference day, keeping what lines share.
class ListingLineReader
{
public:
    explicit ListingLineReader(const ListingReference &reference)
        : m_reference(reference),
          m_todayKey(reference.today.isValid()
                         ? CalendarDay{reference.today.year(), reference.today.month(), reference.today.day()}.key()
                         : std::numeric_limits<qint64>::min()),
          m_directDates(reference.year > 1000 && reference.year <= 9999)
    {
    }

    ParsedListingLine read(QStringView line);

private:
    ParsedListingLine readUnixLine(QStringView line);
    ParsedListingLine readUnixLineAsFound(QStringView line, const Tokens &tokens, qsizetype month);
    ParsedListingLine readDosLine(QStringView line);
    ParsedListingLine unixEntry(QStringView line, const Tokens &tokens, const FoundDate *date, qsizetype sizeToken,
                                qsizetype lastToken);
    QString dosDateText(QStringView dateField, QStringView timeField);
    QString permissionGroups(QStringView line);
    QString sizeText(qint64 size);
    QString dateText(CalendarDay day, ClockTime time);
    void correctYear(CalendarDay &day) const;
    void correctYear(QString &dateText) const;

    const ListingReference &m_reference;
    const qint64 m_todayKey;
    const bool m_directDates; // the reference year and the one before have four digits
    RecentText m_permissions;
    DateTexts m_dates;
    qint64 m_lastSize = -1;
    QString m_lastSizeText;
};

QString ListingLineReader::sizeText(qint64 size)
{
    if (size != m_lastSize) {
        m_lastSizeText = textforms::sizeText(quint64(size));
        m_lastSize = size;
    }
    return m_lastSizeText;
}

// "dd.mm.yyyy-hh:nn"; 24:00 is the start of the next day.
QString ListingLineReader::dateText(CalendarDay day, ClockTime time)
{
    if (time.hour == 24) {
        day = nextDay(day);
        time.hour = 0;
    }
    return m_dates.of(day, time.hour, time.minute);
}

// A date after today is moved to the year before the reference year, as a listing cannot hold
// files of the future: ls gives a time instead of a year for the last six months.
void ListingLineReader::correctYear(CalendarDay &day) const
{
    if (isValidDay(day) && day.key() > m_todayKey)
        day.year = m_reference.year - 1;
}

// The same for a date text built of the line's fields as they were.
void ListingLineReader::correctYear(QString &dateText) const
{
    const QStringView text(dateText);
    const std::optional<int> day = readSmallNumber(text.mid(0, 2));
    const std::optional<int> month = readSmallNumber(text.mid(3, 2));
    const std::optional<int> year = readSmallNumber(text.mid(6, 4));
    if (!day || !month || !year)
        return;
    const CalendarDay date{*year, *month, *day};
    if (!isValidDay(date) || date.key() <= m_todayKey)
        return;
    QString corrected;
    corrected.reserve(dateText.size());
    corrected += text.left(6);
    appendYear(corrected, m_reference.year - 1);
    corrected += text.mid(10);
    dateText = corrected;
}

// The nine permission characters of a UNIX line in three groups: characters 2 to 10 of the line
// with its runs of blanks reduced to one.
QString ListingLineReader::permissionGroups(QStringView line)
{
    const char16_t *const text = line.utf16();
    if (line.size() >= 10 && std::find(text, text + 10, kBlank) == text + 10) {
        const std::array<char16_t, 11> groups = {text[1], text[2], text[3], kBlank, text[4], text[5],
                                                 text[6], kBlank, text[7], text[8], text[9]};
        return m_permissions.of(QStringView(groups.data(), qsizetype(groups.size())));
    }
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
    return m_permissions.of(QStringView(groups.data(), size));
}

Tokens tokensOf(QStringView line)
{
    Tokens tokens;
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
    return tokens;
}

QStringView tokenText(QStringView line, const Tokens &tokens, qsizetype index)
{
    if (index < 0 || index >= tokens.size())
        return {};
    return line.mid(tokens[index].start, tokens[index].end - tokens[index].start);
}

// The date after a month word: "Mar 10 14:05", "Dec 24  2006", "Oct 08, 2002 09:47".
std::optional<FoundDate> monthFirstDate(QStringView line, const Tokens &tokens, qsizetype monthToken, int month)
{
    const QStringView dayField = tokenText(line, tokens, monthToken + 1);
    const int day = readDayField(dayField, ","_L1);
    if (day < 0)
        return std::nullopt;
    FoundDate found{monthToken, monthToken + 2, {0, month, day}, {}, false};
    const QStringView yearOrTime = tokenText(line, tokens, monthToken + 2);
    if (const int year = readYear(yearOrTime); year > 0) {
        found.day.year = year;
        found.yearGiven = true;
        // After "08," a year may be followed by the time.
        if (dayField.back() == u',') {
            if (const std::optional<ClockTime> time = readClockTime(tokenText(line, tokens, monthToken + 3))) {
                found.time = *time;
                found.last = monthToken + 3;
            }
        }
        return found;
    }
    const std::optional<ClockTime> time = readClockTime(yearOrTime);
    if (!time)
        return std::nullopt;
    found.time = *time;
    return found;
}

// The day before the month word: "29 Jul 02:27", "26. Juli, 20:10", "2.   Okt.  2003".
std::optional<FoundDate> dayFirstDate(QStringView line, const Tokens &tokens, qsizetype monthToken, int month)
{
    const int day = readDayField(tokenText(line, tokens, monthToken - 1), "."_L1);
    if (day < 0)
        return std::nullopt;
    FoundDate found{monthToken - 1, monthToken + 1, {0, month, day}, {}, false};
    const QStringView yearOrTime = tokenText(line, tokens, monthToken + 1);
    if (const int year = readYear(yearOrTime); year > 0) {
        found.day.year = year;
        found.yearGiven = true;
        return found;
    }
    const std::optional<ClockTime> time = readClockTime(yearOrTime);
    if (!time)
        return std::nullopt;
    found.time = *time;
    return found;
}

// A date of numbers only, starting at token at: "2005-06-07 21:22", "2005-06-07
// 21:22:33.000000000 +0200", "1999/10/12", "24-04-2003", "2004.07.15", "09-26 2000", "06-07
// 21:22", "3 29 03:26".
std::optional<FoundDate> numericDate(QStringView line, const Tokens &tokens, qsizetype at, int referenceYear)
{
    const QStringView field = tokenText(line, tokens, at);
    if (field.isEmpty() || !isDigit(field[0]))
        return std::nullopt;
    if (const std::optional<CalendarDay> date = readNumericDate(field, referenceYear, false)) {
        FoundDate found{at, at, *date, {}, true};
        if (const std::optional<ClockTime> time = readClockTime(tokenText(line, tokens, at + 1))) {
            found.time = *time;
            found.last = at + 1;
            const QStringView zone = tokenText(line, tokens, at + 2);
            if (zone.size() == 5 && (zone[0] == u'+' || zone[0] == u'-') && allDigits(zone.mid(1)))
                found.last = at + 2;
        }
        return found;
    }
    std::optional<CalendarDay> monthAndDay = readMonthAndDay(field);
    qsizetype yearOrTimeToken = at + 1;
    if (!monthAndDay) {
        const int month = readOneOrTwoDigits(field);
        const int day = readOneOrTwoDigits(tokenText(line, tokens, at + 1));
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return std::nullopt;
        monthAndDay = CalendarDay{0, month, day};
        yearOrTimeToken = at + 2;
    }
    FoundDate found{at, yearOrTimeToken, *monthAndDay, {}, false};
    const QStringView yearOrTime = tokenText(line, tokens, yearOrTimeToken);
    if (const int year = readYear(yearOrTime); year > 0) {
        found.day.year = year;
        found.yearGiven = true;
    } else if (const std::optional<ClockTime> time = readClockTime(yearOrTime)) {
        found.time = *time;
    } else {
        return std::nullopt;
    }
    if (!found.yearGiven)
        found.day.year = referenceYear;
    if (!isValidDay(found.day))
        return std::nullopt;
    return found;
}

// True when the fields from token at on look like a date of a form not read: a word, a day and
// a time or year ("Foo 10 14:05"), or a day, a word and a time or year.
bool looksLikeUnreadDate(QStringView line, const Tokens &tokens, qsizetype at)
{
    const QStringView third = tokenText(line, tokens, at + 2);
    if (readYear(third) < 0 && !isClockTime(third))
        return false;
    return readDayField(tokenText(line, tokens, at + 1), ".,"_L1) > 0
           || readDayField(tokenText(line, tokens, at), ".,"_L1) > 0;
}

// The first field of a date or a name must follow at least this many fields: the permissions,
// the link count and the size.
constexpr qsizetype kFirstDateToken = 3;

ParsedListingLine ListingLineReader::unixEntry(QStringView line, const Tokens &tokens, const FoundDate *date,
                                               qsizetype sizeToken, qsizetype lastToken)
{
    ParsedListingLine result;
    // ls puts one blank between the date and the name, so that blanks the name begins with
    // stay; NetWare servers align the names behind the time.
    const bool netWare = tokens.size() > 1 && line[tokens[1].start] == u'[';
    qsizetype nameStart = tokens[lastToken].end + 1;
    if (netWare)
        nameStart = lastToken + 1 < tokens.size() ? tokens[lastToken + 1].start : line.size();
    const QStringView name = line.mid(std::min(nameStart, line.size()));
    if (trimBlanks(name).isEmpty())
        return result; // names nothing: skipped

    ListingEntry &entry = result.entry;
    entry.isFolder = line.front() == u'd';
    entry.isLink = line.front() == u'l';
    entry.attributes = permissionGroups(line);
    entry.name = name.toString();
    entry.size = readGroupedCount(tokenText(line, tokens, sizeToken)).value_or(0);
    entry.sizeText = sizeText(entry.size);
    if (date)
        entry.dateText = dateText(date->day, date->time);

    // A link of size 0 is taken for a folder; other links keep "name -> target" as their name.
    if (entry.isLink && entry.size == 0) {
        entry.isFolder = true;
        if (entry.name.size() > 4)
            entry.name = trimBlanks(entry.name).toString();
    }
    result.outcome = Outcome::Entry;
    return result;
}

ParsedListingLine ListingLineReader::readUnixLine(QStringView line)
{
    const Tokens tokens = tokensOf(line);
    const qsizetype length = line.size();
    const char16_t *const text = line.utf16();

    // The month word with a blank on both sides that comes first in the word table (then first
    // in the line) decides.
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

    const auto withDate = [&](FoundDate date) {
        if (!date.yearGiven)
            date.day.year = m_reference.year;
        correctYear(date.day);
        return unixEntry(line, tokens, &date, date.first - 1, date.last);
    };

    if (month >= 0) {
        // The month word is followed by the day, or the day comes before it ("29 Jul 02:27").
        if (m_directDates && month >= kFirstDateToken) {
            if (const std::optional<FoundDate> date = monthFirstDate(line, tokens, month, monthIndex % 12 + 1))
                return withDate(*date);
        }
        if (m_directDates && month - 1 >= kFirstDateToken) {
            if (const std::optional<FoundDate> date = dayFirstDate(line, tokens, month, monthIndex % 12 + 1))
                return withDate(*date);
        }
        return readUnixLineAsFound(line, tokens, month);
    }
    if (!m_directDates) {
        ParsedListingLine result;
        result.outcome = Outcome::Unrecognised;
        return result;
    }

    // Longer month words: "Juli", "Okt.", "Jan.,".
    for (qsizetype t = kFirstDateToken; t + 1 < tokens.size(); ++t) {
        const int wordMonth = monthOfWord(tokenText(line, tokens, t));
        if (wordMonth == 0)
            continue;
        if (const std::optional<FoundDate> date = monthFirstDate(line, tokens, t, wordMonth))
            return withDate(*date);
        if (t - 1 >= kFirstDateToken) {
            if (const std::optional<FoundDate> date = dayFirstDate(line, tokens, t, wordMonth))
                return withDate(*date);
        }
    }

    // Dates of numbers behind a size.
    for (qsizetype t = kFirstDateToken; t + 1 < tokens.size(); ++t) {
        if (!readGroupedCount(tokenText(line, tokens, t - 1)))
            continue;
        if (const std::optional<FoundDate> date = numericDate(line, tokens, t, m_reference.year)) {
            FoundDate found = *date;
            if (!found.yearGiven)
                correctYear(found.day);
            return unixEntry(line, tokens, &found, found.first - 1, found.last);
        }
    }

    // No date at all: the link count, the owner and maybe the group, the size and the name. A
    // line whose fields after the size look like a date of an unknown form stays unrecognised.
    ParsedListingLine result;
    result.outcome = Outcome::Unrecognised;
    if (tokens.size() < 5 || !allDigits(tokenText(line, tokens, 1)))
        return result;
    for (const qsizetype sizeToken : {qsizetype(4), qsizetype(3)}) {
        if (sizeToken + 1 >= tokens.size() || !readGroupedCount(tokenText(line, tokens, sizeToken)))
            continue;
        if (looksLikeUnreadDate(line, tokens, sizeToken + 1))
            return result;
        return unixEntry(line, tokens, nullptr, sizeToken, sizeToken);
    }
    return result;
}

// A line whose month word is followed neither by a day nor by the day before it: the two fields
// after the word are taken as day and year or time whatever they hold, and the name starts at
// the next field.
ParsedListingLine ListingLineReader::readUnixLineAsFound(QStringView line, const Tokens &tokens, qsizetype month)
{
    ParsedListingLine result;
    // Fields are counted from the month word's third follower back.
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
    entry.size = readGroupedCount(size).value_or(0);
    entry.sizeText = sizeText(entry.size);

    QString date;
    date.reserve(16);
    if (day.size() == 1)
        date += u'0';
    date += day;
    date += u'.';
    appendTwoDigits(date, monthOfField(monthField));
    date += u'.';
    if (yearOrTime.contains(u':')) {
        appendYear(date, m_reference.year);
        date += u'-';
        date += yearOrTime;
    } else {
        date += yearOrTime;
        date += QStringLiteral("-00:00");
    }
    correctYear(date);
    entry.dateText = date;

    if (entry.isLink && entry.sizeText == QLatin1String("0")) {
        entry.isFolder = true;
        if (entry.name.size() > 4)
            entry.name = trimBlanks(entry.name).toString();
    }
    result.outcome = Outcome::Entry;
    return result;
}

// The date and time fields of a DOS line: "05-01-07" or "12-31-1999" (month first), also
// "24-04-2003", "15.07.2004", "2004/07/15"; "09:15PM", "21:22", "21:22:33" or "24:00".
QString ListingLineReader::dosDateText(QStringView dateField, QStringView timeField)
{
    const std::optional<CalendarDay> date = readNumericDate(dateField, m_reference.year, true);
    if (!date)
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
    const qsizetype colon = findCharacter(time, u':');
    if (colon < 0)
        return {};
    QStringView minuteField = time.mid(colon + 1);
    if (const qsizetype secondColon = findCharacter(minuteField, u':'); secondColon >= 0) {
        if (readOneOrTwoDigits(minuteField.mid(secondColon + 1)) < 0)
            return {};
        minuteField = minuteField.left(secondColon);
    }
    std::optional<int> hour = readSmallNumber(time.left(colon));
    const std::optional<int> minute = readSmallNumber(minuteField);
    if (!hour || !minute || *minute > 59)
        return {};
    if (addHours >= 0) {
        if (*hour < 1 || *hour > 12)
            return {};
        hour = *hour % 12 + addHours;
    } else if (*hour > 24 || (*hour == 24 && *minute != 0)) {
        return {};
    }
    if (date->year < 1000 || date->year > 9999)
        return dateTimeText(date->day, date->month, date->year, *hour % 24, *minute);
    return dateText(*date, {*hour, *minute});
}

ParsedListingLine ListingLineReader::readDosLine(QStringView line)
{
    ParsedListingLine result;
    ListingEntry &entry = result.entry;

    // Date, time, "AM" or "PM" where the time stands apart from it, and size or "<DIR>".
    std::array<Span, 4> fields{};
    qsizetype fieldCount = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= line.size() && fieldCount < 4; ++i) {
        const bool blank = i == line.size() || line[i] == kBlank;
        if (blank && start >= 0) {
            fields[size_t(fieldCount++)] = {start, i};
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    const auto fieldText = [&](qsizetype index) {
        return index < fieldCount ? line.mid(fields[size_t(index)].start, fields[size_t(index)].end - fields[size_t(index)].start)
                                  : QStringView();
    };
    QStringView timeField = fieldText(1);
    qsizetype sizeIndex = 2;
    QString joinedTime;
    const QStringView third = fieldText(2);
    if (sameWord(third, "am"_L1) || sameWord(third, "pm"_L1)) {
        joinedTime = timeField.toString();
        joinedTime += third;
        timeField = joinedTime;
        sizeIndex = 3;
    }
    const QStringView sizeField = fieldText(sizeIndex);
    qsizetype nameStart = 0;
    if (sizeField == u"<DIR>") {
        entry.isFolder = true;
        entry.size = 0;
        entry.sizeText = QStringLiteral("0");
        // Windows servers pad "<DIR>" with ten blanks, where a file's size ends one before the
        // name.
        const qsizetype end = fields[size_t(sizeIndex)].end;
        nameStart = end + 1;
        if (line.size() > end + 10 && trimBlanks(line.mid(end, 10)).isEmpty())
            nameStart = end + 10;
    } else if (const std::optional<qint64> size = readGroupedCount(sizeField)) {
        entry.size = *size;
        entry.sizeText = sizeText(*size);
        nameStart = fields[size_t(sizeIndex)].end + 1;
    } else {
        result.outcome = Outcome::ConversionError;
        return result;
    }
    entry.attributes = QStringLiteral(".");
    if (nameStart < line.size())
        entry.name = line.mid(nameStart).toString();
    entry.dateText = dosDateText(fieldText(0), timeField);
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

ParsedListingLine ListingLineReader::read(QStringView line)
{
    ParsedListingLine result;
    if (line.isEmpty())
        return result;
    const QChar first = line.front();
    if (first == u'-' || first == u'd' || first == u'f' || first == u'l')
        result = readUnixLine(line);
    else if (isDigit(first))
        result = readDosLine(line);
    finishEntry(result);
    return result;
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

constexpr qint64 kSecondsPerDay = 86400;

// Reads the fact lines of one MLSD listing, keeping what lines share.
class MachineLineReader
{
public:
    explicit MachineLineReader(const QTimeZone &zone) : m_offsets(zone) {}

    ParsedListingLine read(QStringView line);

private:
    QString timeText(QStringView value);

    ZoneOffsets m_offsets;
    DateTexts m_dates;
    QString m_lastMode;
    QString m_modeText;
    qint64 m_lastSize = -1;
    QString m_lastSizeText;
};

// "YYYYMMDDHHMMSS" (fractions ignored), a UTC time, as the date text of the zone.
QString MachineLineReader::timeText(QStringView value)
{
    if (value.size() < 14)
        return {};
    std::array<int, 14> digits{};
    for (size_t i = 0; i < digits.size(); ++i) {
        const char16_t c = value[qsizetype(i)].unicode();
        if (!isDigit(c))
            return {};
        digits[i] = c - u'0';
    }
    const auto number = [&digits](size_t at) { return digits[at] * 10 + digits[at + 1]; };
    const int year = number(0) * 100 + number(2);
    const int month = number(4);
    const int day = number(6);
    const int hour = number(8);
    const int minute = number(10);
    const int second = number(12);
    if (!isValidDay({year, month, day}) || hour > 23 || minute > 59 || second > 60)
        return {};
    // Years of QDate have no year 0; the count below has, and the years read here are positive.
    const qint64 utc = daysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60
                       + std::min(second, 59);
    const qint64 local = utc + m_offsets.offsetAt(utc);
    const qint64 localDays = local >= 0 ? local / kSecondsPerDay : (local - kSecondsPerDay + 1) / kSecondsPerDay;
    const CalendarDay localDate = civilFromDays(localDays);
    const int secondOfDay = int(local - localDays * kSecondsPerDay);
    if (localDate.year < 1000 || localDate.year > 9999)
        return dateTimeText(localDate.day, localDate.month, localDate.year, secondOfDay / 3600, secondOfDay / 60 % 60);
    return m_dates.of(localDate, secondOfDay / 3600, secondOfDay / 60 % 60);
}

ParsedListingLine MachineLineReader::read(QStringView line)
{
    ParsedListingLine result;
    const qsizetype space = findCharacter(line, kBlank);
    if (space <= 0 || space + 1 >= line.size())
        return result;
    ListingEntry &entry = result.entry;
    entry.name = line.mid(space + 1).toString();

    bool typed = false;
    const QStringView facts = line.left(space);
    qsizetype start = 0;
    while (start < facts.size()) {
        qsizetype end = findCharacter(facts, u';', start);
        if (end < 0)
            end = facts.size();
        const QStringView fact = facts.mid(start, end - start);
        start = end + 1;
        const qsizetype equals = findCharacter(fact, u'=');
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
                if (*size != m_lastSize) {
                    m_lastSizeText = textforms::sizeText(quint64(*size));
                    m_lastSize = *size;
                }
                entry.sizeText = m_lastSizeText;
            }
        } else if (sameWord(key, "modify"_L1)) {
            entry.dateText = timeText(value);
        } else if (sameWord(key, "unique"_L1)) {
            entry.unique = value.toString();
        } else if (sameWord(key, "unix.mode"_L1)) {
            // The lines of a listing mostly share a few modes.
            if (m_lastMode.isNull() || value != QStringView(m_lastMode)) {
                m_lastMode = value.toString();
                m_modeText = permissionGroupsOfMode(value);
            }
            entry.attributes = m_modeText;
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
        unsigned char highBits = 0;
        for (; end < size; ++end) {
            const char c = data[end];
            if (c == '\n' || c == '\r')
                break;
            highBits |= static_cast<unsigned char>(c);
        }
        const bool ascii = highBits < 0x80;
        const qsizetype length = end - start;
        const qsizetype next = end + (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
        // A line is never shorter in bytes than in characters.
        if (length >= shortest) {
            if (ascii) {
                // Into the buffer of the line before, where the line before was not kept.
                line = QLatin1StringView(data + start, length);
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
    return ListingLineReader(reference).read(line);
}

ParsedListingLine parseMachineListingLine(QStringView line, const ListingReference &reference)
{
    return MachineLineReader(reference.zone).read(line);
}

ListingReadResult readListing(const QByteArray &listing, const ListingReference &reference)
{
    ListingLineReader reader(reference);
    return readLines(listing, kShortestListingLine, [&reader](QStringView line) { return reader.read(line); });
}

ListingReadResult readMachineListing(const QByteArray &listing, const ListingReference &reference)
{
    MachineLineReader reader(reference.zone);
    return readLines(listing, 1, [&reader](QStringView line) { return reader.read(line); });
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
