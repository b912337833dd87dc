#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

namespace loftwing::ftp {

// One transfer of FtpClient over a data connection: what moves where, and how far it got.
struct FtpTransfer
{
    enum class Kind { Store, StoreResumed, Append, Retrieve, RetrieveResumed, List, ListAll, MachineList };

    FtpTransfer(Kind transferKind, const QString &remote, const QString &local)
        : kind(transferKind), remotePath(remote), localPath(local), file(local)
    {
    }

    bool isUpload() const { return kind == Kind::Store || kind == Kind::StoreResumed || kind == Kind::Append; }
    bool isListing() const { return kind == Kind::List || kind == Kind::ListAll || kind == Kind::MachineList; }

    // What was asked for.
    Kind kind;
    QString remotePath;
    QString localPath;
    qint64 resumeAt = -1;          // a resumed transfer's start; negative: found out (see the options)
    QByteArray *listing = nullptr; // where a listing goes
    bool showLines = false;        // a listing's lines also as display lines

    // How it goes.
    qint64 offset = -1;    // the REST position; -1 for none
    QFile file;            // the local side of a file transfer
    qint64 localSize = 0;  // the size of an upload's source
    qint64 announced = -1; // the size the server's preliminary reply named; -1 when none
    qint64 bytes = 0;      // data bytes moved so far
    QElapsedTimer clock;   // runs from the moment data may flow
};

} // namespace loftwing::ftp
