#pragma once

#include "core/filelist/liststream.h"
#include "core/projects/projectcontainer.h"

#include <QString>

namespace loftwing {

// A project's stored file list as loading finds it.
struct StoredFileList
{
    ProjectContainer::Status status = ProjectContainer::Status::Missing; // of "Dateien.zip"
    liststream::ReadResult list; // the list read from the container; empty unless status is Ok
    QString error;               // when the container could not be read: what libzip reported
};

// Reads the stored file list of the named project, or the one in listFile. The container's entry
// is inflated piece by piece into the stream reader, so that loading holds the list and a small
// buffer, never the whole stream.
StoredFileList readStoredFileList(const QString &projectName);
StoredFileList readStoredFileList(const QString &listFile, const QString &projectName);

} // namespace loftwing
