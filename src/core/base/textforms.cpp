#include "core/base/textforms.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <ctime>

namespace loftwing::textforms {

namespace {

void appendTwoDigits(char16_t *&out, int value)
{
    *out++ = char16_t(u'0' + value / 10);
    *out++ = char16_t(u'0' + value % 10);
}

// A view of text.mid(position, length) that stays inside the text.
QStringView part(QStringView text, qsizetype position, qsizetype length = -1)
{
    if (position >= text.size())
        return {};
    const qsizetype available = text.size() - position;
    return text.sliced(position, length < 0 || length > available ? available : length);
}

// The date of a timestamp rearranged to "yyyymmdd", written into the buffer without
// allocating. Short or malformed texts give shorter keys, as cutting and joining the parts
// would.
QStringView dateKey(QStringView timestamp, std::array<char16_t, 8> &buffer)
{
    qsizetype length = 0;
    for (QStringView piece : {part(timestamp, 6, 4), part(timestamp, 3, 2), part(timestamp, 0, 2)}) {
        for (QChar c : piece)
            buffer[size_t(length++)] = c.unicode();
    }
    return QStringView(buffer.data(), length);
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

QString sizeText(quint64 size)
{
    // 20 digits and 6 separators hold the largest 64-bit number.
    std::array<char16_t, 26> buffer;
    char16_t *const end = buffer.data() + buffer.size();
    char16_t *position = end;
    int inGroup = 0;
    do {
        if (inGroup == 3) {
            *--position = u'.';
            inGroup = 0;
        }
        *--position = char16_t(u'0' + size % 10);
        size /= 10;
        ++inGroup;
    } while (size != 0);
    return QString(reinterpret_cast<const QChar *>(position), end - position);
}

qint64 sizeOfText(const QString &sizeText)
{
    qint64 size = 0;
    for (const QChar c : sizeText) {
        if (c >= u'0' && c <= u'9')
            size = size * 10 + (c.unicode() - u'0');
    }
    return size;
}

QString sizeWithUnit(qint64 size, const QLocale &locale)
{
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = kb * 1024;
    constexpr qint64 gb = mb * 1024;

    if (size < kb)
        return QString::number(size) + QLatin1String("  b");

    qint64 divisor = gb;
    QLatin1String unit(" gb");
    if (size < mb) {
        divisor = kb;
        unit = QLatin1String(" kb");
    } else if (size < gb) {
        divisor = mb;
        unit = QLatin1String(" mb");
    }
    // Formatted without grouping, then given the locale's decimal separator.
    QString number = QString::number(double(size) / double(divisor), 'f', 2);
    const qsizetype point = number.lastIndexOf(QLatin1Char('.'));
    if (point >= 0)
        number.replace(point, 1, locale.decimalPoint());
    return number + unit;
}

namespace {

// "dd.mm.yyyy" + separator + "hh:mm:ss", written by hand: the list and the log make many of
// them. The year must have four digits.
QString dayAndClock(int year, int month, int day, int hour, int minute, char16_t separator, int second)
{
    std::array<char16_t, 19> buffer;
    char16_t *out = buffer.data();
    appendTwoDigits(out, day);
    *out++ = u'.';
    appendTwoDigits(out, month);
    *out++ = u'.';
    appendTwoDigits(out, year / 100);
    appendTwoDigits(out, year % 100);
    *out++ = separator;
    appendTwoDigits(out, hour);
    *out++ = u':';
    appendTwoDigits(out, minute);
    *out++ = u':';
    appendTwoDigits(out, second);
    return QString(reinterpret_cast<const QChar *>(buffer.data()), qsizetype(buffer.size()));
}

QString dayAndClock(const QDate &date, const QTime &time, char16_t separator, int second)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    return dayAndClock(year, month, day, time.hour(), time.minute(), separator, second);
}

QString formatTimestamp(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid() || date.year() < 1980 || date.year() > 2107)
        return {};
    // The list keeps seconds at the two-second resolution of the file systems it came from.
    return dayAndClock(date, time, u'-', time.second() & ~1);
}

} // namespace

QString fileTimestamp(const QDateTime &fileTime)
{
    if (!fileTime.isValid())
        return {};
    // toLocalTime applies the offset that was in force at the file's own time, so a summer file
    // shows summer time even when viewed in winter.
    const QDateTime local = fileTime.toLocalTime();
    return formatTimestamp(local.date(), local.time());
}

QString fileTimestamp(qint64 secondsSinceEpoch)
{
    // The C library's conversion is many times faster than QDateTime's for the many files of a
    // search, and like it applies the offset in force at that time.
    const std::time_t seconds = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return {};
    // What formatTimestamp makes of the same date and time, without a QDate to take apart again.
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return {};
    return dayAndClock(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, u'-',
                       std::min(local.tm_sec, 59) & ~1);
}

QString dateTimeText(const QDateTime &time, QChar separator)
{
    if (!time.isValid())
        return {};
    const QDate date = time.date();
    if (date.year() < 0 || date.year() > 9999)
        return time.toString(QStringLiteral("dd.MM.yyyy") + separator + QStringLiteral("hh:mm:ss"));
    const QTime clock = time.time();
    return dayAndClock(date, clock, separator.unicode(), clock.second());
}

QString clockTextWithMilliseconds(const QTime &time)
{
    if (!time.isValid())
        return {};
    std::array<char16_t, 12> buffer;
    char16_t *out = buffer.data();
    appendTwoDigits(out, time.hour());
    *out++ = u':';
    appendTwoDigits(out, time.minute());
    *out++ = u':';
    appendTwoDigits(out, time.second());
    *out++ = u' ';
    *out++ = char16_t(u'0' + time.msec() / 100);
    appendTwoDigits(out, time.msec() % 100);
    return QString(reinterpret_cast<const QChar *>(buffer.data()), qsizetype(buffer.size()));
}

int compareTimestamps(const QString &left, const QString &right)
{
    std::array<char16_t, 8> leftBuffer;
    std::array<char16_t, 8> rightBuffer;
    const int byDate = dateKey(left, leftBuffer).compare(dateKey(right, rightBuffer), Qt::CaseInsensitive);
    if (byDate != 0)
        return sign(byDate);
    return sign(part(left, 11).compare(part(right, 11), Qt::CaseInsensitive));
}

QString monthNumber(const QString &monthName)
{
    static constexpr std::array<QStringView, 24> names = {
        u"jan", u"feb", u"mar", u"apr", u"may", u"jun", u"jul", u"aug", u"sep", u"oct", u"nov", u"dec",
        u"jan", u"feb", u"mär", u"apr", u"mai", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov", u"dez",
    };
    const QString key = monthName.left(3).toLower();
    int month = 13;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == key) {
            month = int(i % 12) + 1;
            break;
        }
    }
    std::array<char16_t, 3> buffer;
    char16_t *out = buffer.data();
    appendTwoDigits(out, month);
    *out = u'.';
    return QString(reinterpret_cast<const QChar *>(buffer.data()), qsizetype(buffer.size()));
}

} // namespace loftwing::textforms
