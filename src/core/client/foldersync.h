#pragma once

#include <QList>
#include <QString>

namespace loftwing {

// A file row of one side of the client mode, as far as the folder comparison looks at it.
struct SyncFile
{
    QString name;
    qint64 size = 0;
};

// The comparison of the current local and server folders by name alone: which files one side
// lacks. Dates, sizes and sub-folders play no part; names count as the same when they differ only
// in letter case ("a.htm" and "A.HTM"), because a site copied between systems often changes it.
namespace foldersync {

// The files of from that other has no file of the same name for, in the order of from.
QList<SyncFile> missingIn(const QList<SyncFile> &from, const QList<SyncFile> &other);
qint64 totalSize(const QList<SyncFile> &files);

// The questions before sending and before fetching the missing files.
QString sendQuestion(qsizetype count, qint64 total);
QString fetchQuestion(qsizetype count, qint64 total);

} // namespace foldersync

} // namespace loftwing
