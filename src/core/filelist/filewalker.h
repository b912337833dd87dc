#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace loftwing {

// A file as the walk reports it.
struct DirectoryEntry
{
    QString name;
    qint64 size = 0;
    qint64 modifiedSeconds = 0; // last-write time, seconds since the epoch (UTC)
};

// Walks a local folder, optionally with its subfolders, and reports its files. All files of a
// folder are reported before those of its subfolders. The folders are read on worker threads
// ahead of the walk (FolderReadAhead); the handlers run on the calling thread, in the order a
// walk on one thread would call them.
//
// What counts as hidden: a folder whose name begins with "." (tool data such as .git or .svn
// that must never reach a web server), except ".well-known", which web sites serve. Files are
// never hidden by their name, so ".htaccess" is reported. Only regular files are reported
// (a symbolic link to a file counts as the file); sockets, pipes and devices are not. A link to
// a folder is walked like a folder unless it leads back to a folder already on the walked path.
class FileWalker
{
public:
    FileWalker();

    // Prepares masks from masks separated by "," or ";" (an empty text gives "*").
    void setMasks(const QString &masks);
    const QStringList &masks() const { return m_masks; }
    static bool matchesMask(QStringView name, QStringView mask);
    bool matchesAnyMask(QStringView name) const;

    // Folders (with a trailing "/") the walk does not enter, compared ignoring case.
    QStringList skippedFolders;
    bool recursive = false;
    // Enter hidden folders too (the change check needs every folder's spelling).
    bool includeHiddenFolders = false;
    // Only the folders are wanted: files are neither asked about nor reported.
    bool foldersOnly = false;
    // Set by a handler to end the walk after the current entry.
    bool stopRequested = false;
    // Folders visited and files seen by walkNotMatching.
    int foldersVisited = 0;
    int filesSeen = 0;

    // A folder (with trailing "/") is about to be read.
    std::function<void(const QString &folder)> onFolder;
    // A file was found in the folder (with trailing "/").
    std::function<void(const QString &folder, const DirectoryEntry &entry)> onFile;
    // Something was passed over that the user may want to know about (a folder link that
    // loops, a name the file list cannot hold); the text is a log line.
    std::function<void(const QString &message)> onSkipped;

    // Reports every file whose name matches the masks.
    void walkMatching(const QString &startFolder);
    // Reports every file whose name does not match the masks (a list whose first mask is "*"
    // reports all), counting folders and files.
    void walkNotMatching(const QString &startFolder);

private:
    enum class Mode { Including, Excluding };
    void find(const QString &startFolder, Mode mode);

    QStringList m_masks;
};

// Hidden folders of the file list: names beginning with "." except ".well-known".
bool isHiddenFolderName(QStringView name);

} // namespace loftwing
