#pragma once

#include <QString>

namespace loftwing {

struct ListTotals;

namespace totalstexts {

// The right caption of the file list header: "120 Dateien mit 1,50 kb  ->"; for an empty list
// "qrx 2006 ->".
QString headerCaption(qsizetype entryCount, qint64 listBytes);
// The task count of the status bar: sends plus deletions, empty when there are none.
QString taskCount(const ListTotals &totals);

} // namespace totalstexts
} // namespace loftwing
