#pragma once

#include "core/client/remotetreewalk.h"
#include "core/filelist/fileentry.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace loftwing {

class FileList;

// One difference between the file list and what a walk found on the server.
struct VerificationFinding
{
    enum class Kind {
        Missing,         // sent, but not on the server
        SizeDiffers,     // on the server with another size than the local file
        ChangedOnServer, // on the server with a time after it was sent
        Unknown,         // on the server, not in the list (shown, never deleted)
    };
    Kind kind = Kind::Missing;
    QString entryName;  // the list's name ("..\bilder\a.gif"); empty for Unknown
    QString serverPath; // the file's full path on the server
    qint64 localSize = -1;
    qint64 serverSize = -1;
    QString serverDate; // "dd.mm.yyyy-hh:nn" as the listing gave it
};

// What a comparison found.
struct VerificationReport
{
    QList<VerificationFinding> findings;
    int comparedEntries = 0; // entries that were sent and so should be on the server
    int serverFiles = 0;

    bool clean() const { return findings.isEmpty(); }
    int count(VerificationFinding::Kind kind) const;
};

// How the comparison treats what it cannot compare exactly.
struct VerificationRules
{
    // The file went as text (FTP's ASCII mode): its size on the server may differ by its line
    // ends, so only its presence counts.
    std::function<bool(const QString &entryName)> sentAsText;
    // The listing gave exact times (MLSD, SFTP): a server time clearly after the transfer
    // shows a change made on the server.
    bool exactTimes = false;
    // Server and local clocks may differ by this much before a time counts as later.
    int timeToleranceSeconds = 120;
};

// Compares the entries of a file list with the files a walk found below serverRoot (the
// project's server folder, ending in "/"). Entries that were never sent, or are marked as
// deleted, only count for telling server files apart from unknown ones. Findings come in the
// list's order, the unknown server files after them in the walk's order.
VerificationReport compareWithServer(const std::vector<FileEntry> &entries, const RemoteTree &tree,
                                     const QString &serverRoot, const VerificationRules &rules);

// Marks the entries of missing files and of files that differ for sending, so that the next
// run repairs the site; returns how many were marked.
int markForSending(FileList &list, const VerificationReport &report);

// The German word a finding is printed with: "fehlt", "Größe", "geändert", "unbekannt".
QString findingWord(VerificationFinding::Kind kind);

} // namespace loftwing
