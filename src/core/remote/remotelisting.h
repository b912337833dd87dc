#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace loftwing {

// One entry of a server folder.
struct ListingEntry
{
    QString name;
    QString dateText;   // "dd.mm.yyyy-hh:nn", empty when the server gives no readable date
    QString sizeText;   // "4.096"; "0" for a folder of the DOS form; empty when unknown
    qint64 size = -1;   // the same in bytes; -1 when unknown
    QString attributes; // "rwx r-x r-x" from UNIX lines and modes, "." for the DOS form
    bool isFolder = false;
    bool isLink = false; // a symbolic link
    QString unique;      // the same for every name of one file or folder, where the server says
};

// The entries of one server folder as read, with what could not be read.
struct ListingReadResult
{
    QList<ListingEntry> entries;
    QStringList unrecognisedLines; // lines of a listing that named nothing readable, in order
    QStringList sizeErrorLines;    // lines whose size could not be read, in order; they are skipped

    // Lines the reading passed over, of either kind.
    qsizetype skippedLines() const { return unrecognisedLines.size() + sizeErrorLines.size(); }
};

// How a folder reader lists.
struct FolderReadOptions
{
    bool listAll = false;   // hidden entries too (FTP: "LIST -a")
    bool showLines = false; // the listing's lines also in the session log
};

// Where a walk gets the contents of server folders from.
class RemoteFolderSource
{
public:
    virtual ~RemoteFolderSource() = default;

    // The entries of one server folder; nothing when it cannot be entered or listed.
    virtual std::optional<ListingReadResult> listFolder(const QString &folder) = 0;
    // False once the connection is gone: further folders cannot be listed.
    virtual bool usable() const = 0;
    // The walk is over: the server goes back to the folder it was in before the first listing.
    virtual void finish() {}
    // Whether the entries' dates are exact times (known after the first listing): MLSD and SFTP
    // give them, LIST lines only what the server chose to show.
    virtual bool givesExactTimes() const { return false; }
};

} // namespace loftwing
