#pragma once

#include <QString>
#include <QStringList>

// The comma text of settings lists: items separated by commas (or blanks outside quotes);
// an item holding a comma, a blank, a quote or a control character is written in double quotes
// with inner quotes doubled.
namespace loftwing::commatext {

QStringList split(const QString &text);
QString join(const QStringList &items);

} // namespace loftwing::commatext
