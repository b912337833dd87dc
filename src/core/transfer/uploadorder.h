#pragma once

#include "core/ftp/ftptypes.h"
#include "core/projects/projectconfig.h"

#include <QMetaType>
#include <QString>
#include <QStringList>


namespace loftwing {

// One file an extra connection of a parallel upload is to send, with everything the sending
// needs decided beforehand on the user-interface thread.
struct UploadOrder
{
    quint64 id = 0;
    QString remotePath;
    QString localPath;
    qint64 size = 0;
    bool ascii = false;
    bool deleteFirst = false; // DELE before STOR ("DeleteBefore")
    QString attribute;        // three digits for SITE CHMOD after the upload; empty: none
    bool checkSize = false;   // SIZE after the upload must give the local size ("HostFileSize")
    // How the file is put in place: under a temporary name renamed over the real one, or
    // straight under its name (Direct, and Unknown while the server is not found out).
    RenameMode renameMode = RenameMode::Direct;
    // A page visitors open: handed out only when every order that is not a page has finished,
    // so that a new page never points at a file not yet there.
    bool page = false;
    // Server folders to make before the upload, parents first, each followed by SITE CHMOD with
    // folderAttribute when that has three digits and the folder was made: a second attempt after
    // the list's knowledge of the file's folder proved wrong while the main connection was gone.
    QStringList foldersFirst;
    QString folderAttribute;
};

// What became of an order.
struct UploadOutcome
{
    enum class Result {
        Sent,     // every byte went out and every check after it passed
        Failed,   // the file was tried and did not go through
        Returned, // not tried: the connection was stopped or could not log in again
    };
    quint64 id = 0;
    Result result = Result::Returned;
    qint64 bytes = 0;
    // The file's temporary name may still be on the server (the connection broke before the
    // rename or the removal): the next upload removes it.
    bool temporaryLeft = false;
};

} // namespace loftwing

Q_DECLARE_METATYPE(loftwing::UploadOutcome)
