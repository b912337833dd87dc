/*
 * Compares two file lists by case-folded name alone and builds the German questions shown before
 * the missing files are sent or fetched.
 */
#include "core/client/foldersync.h"

#include "core/base/textforms.h"

#include <QSet>

namespace loftwing::foldersync {

QList<SyncFile> missingIn(const QList<SyncFile> &from, const QList<SyncFile> &other)
{
    // Only the names of other go into the set. Duplicates in from are each kept, and an empty
    // other returns all of from.
    QSet<QString> present;
    present.reserve(other.size());
    for (const SyncFile &file : other)
        present.insert(file.name.toCaseFolded());
    QList<SyncFile> missing;
    for (const SyncFile &file : from) {
        if (!present.contains(file.name.toCaseFolded()))
            missing.append(file);
    }
    return missing;
}

qint64 totalSize(const QList<SyncFile> &files)
{
    qint64 total = 0;
    for (const SyncFile &file : files)
        total += qMax<qint64>(file.size, 0);
    return total;
}

QString sendQuestion(qsizetype count, qint64 total)
{
    // Example: 3 files give "Es müssen 3 Dateien mit ", then sizeWithUnit's text of the total,
    // then the direction, and the question on a second line.
    return QStringLiteral("Es müssen ") + QString::number(count) + QStringLiteral(" Dateien mit ")
           + textforms::sizeWithUnit(total) + QStringLiteral(" zum Server geschickt werden")
           + QStringLiteral("\nSollen die Daten jetzt gesendet werden ?");
}

QString fetchQuestion(qsizetype count, qint64 total)
{
    return QStringLiteral("Es müssen ") + QString::number(count) + QStringLiteral(" Dateien mit ")
           + textforms::sizeWithUnit(total) + QStringLiteral(" vom Server empfangen werden")
           + QStringLiteral("\nSollen die Daten jetzt empfangen werden ?");
}

} // namespace loftwing::foldersync
