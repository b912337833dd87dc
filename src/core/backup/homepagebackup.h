#pragma once

#include "core/backup/ziparchive.h"

#include <QString>
#include <QStringList>

namespace loftwing {

class FileList;

// The zip archive of a site: every local file the file list names, under its path below the
// root folder, so that the archive unpacks into the site's folders.
namespace homepagebackup {

// The root-relative paths of the list's entries, in list order ("bilder/logo.gif").
QStringList filesOf(const FileList &list);

// The archive the user's chosen name stands for: its extension becomes ".zip" unless it is
// ".zip" already (in any case).
QString archiveNameFor(const QString &chosenName);

struct Outcome
{
    int packed = 0;        // files in the archive; 0 after a failure or a cancel
    bool cancelled = false;
    QStringList missing;   // listed files that were not there or not readable
    QString error;
};

// Packs the files (root-relative) into archivePath, replacing an older archive only when the new
// one is complete. progress may cancel; a cancelled or failed run leaves no archive.
Outcome write(const QString &archivePath, const QString &rootFolder, const QStringList &files,
              const ziparchive::Progress &progress = {});

} // namespace homepagebackup
} // namespace loftwing
