#pragma once

#include <QList>
#include <QString>

namespace loftwing {

class RunControl;
class StatusDisplay;

// A file the local search found.
struct FoundLocalFile
{
    QString path; // full local path
    qint64 size = 0;
    qint64 modifiedSeconds = 0; // last-write time, seconds since the epoch (UTC)
};

// What a local search found.
struct LocalSearchResult
{
    QList<FoundLocalFile> files; // each folder's files before those of its subfolders
    qint64 totalSize = 0;
    bool complete = false; // false when "Stop" ended the search early
};

// Finds the files below a local folder, in all its subfolders, whose names match patterns in the
// form of the file list's masks ("*.htm;*.css"; letter case does not count; a word without "*"
// or "." matches the names holding it; an empty text matches every file). Folders the local
// tree does not show (names beginning with ".") are not searched. Each folder is shown in the
// status line; the window stays usable meanwhile, and "Stop" ends the search.
class LocalFileSearch
{
public:
    LocalFileSearch(RunControl &runControl, StatusDisplay &status);

    LocalSearchResult search(const QString &folder, const QString &patterns);

private:
    RunControl &m_runControl;
    StatusDisplay &m_status;
};

} // namespace loftwing
