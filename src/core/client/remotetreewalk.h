#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>

namespace loftwing {

class AbortFlag;
class LogSink;
class RemoteFolderSource;
struct ListingReadResult;

// What a walk over a server folder tree is for. The walk itself is the same for all; the mode
// tells a caller what to do with the result.
enum class WalkMode {
    Search,  // show the files found (with the name filter)
    Delete,  // delete every file, then every folder, deepest first
    Collect, // hand the files to a transfer (a folder download)
    Size,    // add up the sizes
};

// A file the walk found.
struct RemoteFile
{
    QString path;       // the full server path: folder, "/", name
    QString dateText;   // as the listing gave it ("dd.mm.yyyy-hh:nn")
    QString attributes; // "rwx r-x r-x"
    qint64 size = -1;   // -1 when the listing named none
};

// What a walk found below its root.
struct RemoteTree
{
    WalkMode mode = WalkMode::Collect;
    QString root;              // the start folder without a trailing "/" ("/" for the server's root)
    QList<RemoteFile> files;   // in walk order, each folder's files in listing order
    QStringList folders;       // every folder found, the root first, in walk order
    QStringList unreadFolders; // folders that could not be entered or listed
    // Folders not walked because they lie too deep or list what a folder above them lists (a
    // link back up the tree that the server shows as a folder); their contents are missing.
    QStringList skippedFolders;
    int skippedLines = 0;      // listing lines that could not be read; their entries are missing
    qint64 totalSize = 0;      // of the files
    bool complete = false;     // false when stopped or when the connection went away

    // The folders children first, for removing them after their files.
    QStringList foldersDeepestFirst() const;
};

// Walks a server folder tree: lists each folder once and collects its files and sub-folders.
//
// The folders wait in one queue kept sorted by their path, letter case counting: every
// sub-folder found sorts after the folder being listed, so the walk visits each folder once, in
// a fixed order, and a path seen before is never queued again. Two sibling folders whose names
// differ only in letter case ("A" and "a") are two folders and both are walked. Entries whose
// names cannot be one path component ("", ".", "..", or holding "/" or NUL) are passed over with
// a log line, so that a listing cannot lead the walk outside the tree or round in a circle.
// Links that LIST shows as folders are never entered (a deletion takes them as files, so that
// the link goes and its target stays), and with MLSD a folder whose unique fact was
// seen before (a link back up the tree) is not entered again; a link to a file that LIST shows as
// "name -> target" is taken as the file "name".
//
// Where a server shows a link as a plain folder and gives no unique fact, a walk would follow it
// without end ("www -> ." on shared hosts): a folder is entered only while its path has at most
// kMaximumFolderDepth levels and kMaximumFolderPathLength characters, and its contents are taken
// only when its listing differs from that of every folder above it on its path (names, types,
// sizes, dates and permissions alike). A folder refused either way gets a "!" line and counts as
// skipped; the rest of the tree is walked.
//
// A folder that cannot be entered or listed is passed over; listing lines that cannot be read
// are logged. The abort flag stops the walk after the folder being listed.
inline constexpr int kMaximumFolderDepth = 64;
inline constexpr int kMaximumFolderPathLength = 4096;

class RemoteTreeWalk
{
public:
    RemoteTreeWalk(RemoteFolderSource &source, const AbortFlag &abortFlag, LogSink &log);

    // Walks below start. A file is taken only when its name holds filter (letter case counting);
    // an empty filter takes every file.
    RemoteTree walk(const QString &start, const QString &filter, WalkMode mode);

    // The walk's root of a start folder: one trailing "/" or "\" removed, "/" when nothing is left.
    static QString rootOf(const QString &start);
    // True when a server name can stand for one entry of its folder.
    static bool isSingleComponent(const QString &name);

    // The rules above, for walks that list folders ahead of the walk itself (over several
    // connections): the sub-folders of a listed folder that are entered, leaving aside MLSD's
    // unique facts (which depend on the folders seen before) ...
    static QStringList foldersToEnter(const QString &folder, const ListingReadResult &listing);
    // ... what a listing shows, in a form two listings of the same folder share ...
    static QByteArray contentsOf(const ListingReadResult &listing);
    // ... and the folder between root and folder whose contents in walked are the same; empty
    // when there is none and the folder is walked.
    static QString folderAboveWithContents(const QString &root, const QString &folder, const QByteArray &contents,
                                           const std::map<QString, QByteArray> &walked);

private:
    RemoteFolderSource &m_source;
    const AbortFlag &m_abortFlag;
    LogSink &m_log;
};

} // namespace loftwing
