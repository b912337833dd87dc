#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The text forms of sizes and times used by the file list and the logs.
namespace loftwing::textforms {

// "." before each group of three digits counted from the right: 999, 1.000, 4.294.967.295.
QString sizeText(quint64 size);
// A size text's value: all its decimal digits, other characters ignored ("1.234" gives 1234).
qint64 sizeOfText(const QString &sizeText);

// Below 1024 the number + "  b"; then kb, mb or gb with two decimals and the locale's decimal
// separator: "1023  b", "12,50 kb".
QString sizeWithUnit(qint64 size, const QLocale &locale = QLocale());

// "dd.mm.yyyy-hh:mm:ss" of a file time, in local time with the UTC offset in force at that
// time, reduced to the 2-second resolution of DOS times (seconds rounded down to even).
// Empty for an invalid time or one that DOS times cannot hold (before 1980 or after 2107).
QString fileTimestamp(const QDateTime &fileTime);
// The same for a time in seconds since the epoch (UTC), as the file system gives it.
QString fileTimestamp(qint64 secondsSinceEpoch);

// "dd.MM.yyyy", the separator and "hh:mm:ss" of a time as it is (no conversion), the same text
// QDateTime::toString gives with that format, at a fraction of its cost: for the texts written
// for every file sent. Empty for an invalid time.
QString dateTimeText(const QDateTime &time, QChar separator);
// "hh:mm:ss zzz" of a time, as QTime::toString gives it with that format; empty when invalid.
QString clockTextWithMilliseconds(const QTime &time);

// Compares two timestamps: first the date parts by year, month and day, then the time parts
// (from the 12th character on), each as text ignoring case. Negative, zero or positive.
int compareTimestamps(const QString &left, const QString &right);

// The month of an English or German month name as two digits and ".": "Mar" and "Mär" give
// "03."; an unknown name gives "13.".
QString monthNumber(const QString &monthName);

} // namespace loftwing::textforms
