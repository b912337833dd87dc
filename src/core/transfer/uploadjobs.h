#pragma once

#include "core/filelist/transferlist.h"

#include <QString>

#include <vector>

namespace loftwing {

class FileList;

// Which entries of the file list a run turns into jobs.
enum class JobSelection {
    ToSend,           // states 3, 4, 5, first to last
    MarkedToSend,     // selected entries except states 1, 2, 6, first to last, with their local size
    ToDelete,         // state 6, last to first
    MarkedToDelete,   // selected entries, first to last
    LocallyDeleted,   // state 2, last to first
    MarkedToDownload, // selected entries, first to last, with absolute server paths
};

// What the jobs are made from.
struct JobSource
{
    const FileList &list;
    std::vector<qsizetype> selectedRows;
    QString rootFolder;   // the local root folder, ending in "/"
    QString serverFolder; // the project's server folder ("dir"), for downloads
    QString loginFolder;  // the folder after login, for downloads; empty when not logged in
};

// The jobs of a selection, in the order the run takes them: server paths relative to the login
// folder (absolute for downloads), local paths below the root folder, sizes from the list.
TransferList collectJobs(JobSelection selection, const JobSource &source);

} // namespace loftwing
