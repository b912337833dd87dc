/*
 * Builds the header caption from the entry count and byte total, and the status bar's task count
 * from the files to send plus the files to delete.
 */
#include "core/filelist/totalstexts.h"

#include "core/base/textforms.h"
#include "core/filelist/filelist.h"

namespace loftwing::totalstexts {

QString headerCaption(qsizetype entryCount, qint64 listBytes)
{
    QString caption;
    if (entryCount > 0) {
        caption = QString::number(entryCount) + QStringLiteral(" Dateien ");
        // A zero byte total leaves out the size part: 3 entries and 0 bytes give "3 Dateien  ->",
        // with two spaces before the arrow.
        if (listBytes > 0)
            caption += QStringLiteral("mit ") + textforms::sizeWithUnit(listBytes) + QLatin1Char(' ');
    } else {
        caption = QStringLiteral("qrx 2006");
    }
    return caption + QStringLiteral(" ->");
}

QString taskCount(const ListTotals &totals)
{
    const qint64 tasks = totals.filesToSend + totals.filesToDelete;
    return tasks > 0 ? QString::number(tasks) : QString();
}

} // namespace loftwing::totalstexts
