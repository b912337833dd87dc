#pragma once

#include "core/filelist/filelist.h"
#include "core/filelist/transferlist.h"
#include "core/transfer/serversession.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

// The rules of the upload run that depend on nothing but their input: the transfer type of a
// file, its attribute after upload, the server folders a batch needs, the texts the run writes
// into entries and the send list, and when deletions on the server need the user's consent.
namespace loftwing::uploadrules {

// The extension of a local file name without its dot, in its own letter case; empty when the
// file name has no dot.
QString extensionOf(const QString &localName);

// Whether a file travels as ASCII. Ascii and Binary modes decide alone; in automatic mode the
// file is ASCII when its lower-case extension followed by "," occurs in the ASCII list (already
// normalised: lower case, "," separated, ending in ","), and the list is not just ",". A file
// without an extension is never ASCII.
bool sendsAscii(TransferMode mode, const QString &asciiList, const QString &localName);

// Whether a file is a page visitors open: ".html", ".htm", ".php", ".shtml" and ".xhtml" always
// (any letter case), and page and script types (".phtml", ".php3" to ".php8", ".asp", ".aspx",
// ".jsp", ".cfm", ".cgi", ".pl", ".shtm", ".stm", ".xht") when the ASCII list (normalised as for
// sendsAscii) names them.
bool isPage(const QString &asciiList, const QString &localName);

// Puts the pages of a run (isPage) after its other files, keeping the order within both parts:
// a new page never points at a picture or style sheet that is not on the server yet.
void putPagesLast(TransferList &jobs, const QString &asciiList);

// The three attribute digits for a file after its upload: the first rule that contains the
// file's extension (letter case as it is) followed by ",", when it ends in three characters;
// empty when no rule applies or the file has no extension.
QString attributeFor(const QStringList &rules, const QString &localName);

// The server folders the jobs need below the login folder: for every job with a folder, each
// of its folder prefixes up to and including a "/", with the login folder in front; sorted and
// without duplicates, both ignoring letter case, so that every folder comes before the folders
// inside it. The trailing "/" is removed unless the folder is "/".
QStringList relativeFolders(const TransferList &jobs, const QString &loginFolder);

// The server folders the file list shows to exist, in the form of relativeFolders but case
// folded: each folder below the login folder, with its parents, that holds an entry already
// sent. An entry whose server copy this run deletes, or whose last send failed, proves nothing.
QSet<QString> foldersKnownToExist(const FileList &list, const QString &loginFolder);

// The same for jobs whose folder is absolute (client mode): the prefixes of each job's folder,
// kept with their trailing "/", in the order they occur, each once.
QStringList absoluteFolders(const TransferList &jobs);

// The transfer time of an entry: "dd.mm.yyyy-hh:mm:ss".
QString transferTimestamp(const QDateTime &time);

// The transfer time of an entry a download brought back: "dd.mm.yyyy*hh:mm:ss".
QString downloadTimestamp(const QDateTime &time);

// The server path of a file-list entry for a download, from its name relative to the root
// folder ("sub/a.htm"). Uploads put it below the login folder (the folder after the login and
// the change to the project's server folder), so a known login folder ("/www/") decides:
// "/www/sub/a.htm". Before a login the project's server folder stands for it, with one "/" in
// front however it is written ("www", "/www" and "/www/" all give "/www/sub/a.htm"; empty
// gives "/sub/a.htm").
QString downloadServerPath(const QString &projectFolder, const QString &loginFolder, const QString &relativeName);

// One line of the send list: "Loftwing " in the file-list mode, "Client   " otherwise; the time
// as "dd.mm.yyyy hh:mm:ss  "; "Mode : Binary " or "Mode :  Ascii "; the full local path.
QString sendListLine(bool fileListMode, const QDateTime &time, bool ascii, const QString &localName);

// The file-list entry name of a local path below the root folder (root ends in "/"):
// "/site/bilder/a.gif" with root "/site/" gives "..\bilder\a.gif".
QString entryNameOf(const QString &rootFolder, const QString &localName);

// The fewest deletions that count as a mass deletion when they are not all of the list.
inline constexpr qsizetype kMassDeletionMinimum = 10;

// Whether deleting `toDelete` files on the server out of a file list of `listed` entries looks
// like an emptied or unmounted root folder rather than a user's cleanup: all of the listed
// files, or more than half of them and at least kMassDeletionMinimum. `listed` counts every
// entry of the list whatever its state (ignored and locally deleted entries are files of the
// site too); `toDelete` counts the deletion jobs of the run. Nothing to delete never is one.
bool isMassDeletion(qsizetype toDelete, qsizetype listed);

} // namespace loftwing::uploadrules
