#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The log files the session log leaves in each project's folder: the FTP protocol logs
// ("*.ftplog") and the send lists ("*.ftpsnd").
namespace loftwing::logfiles {

enum class Kind { Protocol, SendList };

// "*.ftplog" or "*.ftpsnd".
QString maskOf(Kind kind);

// How many of each kind a project keeps when the log manager opens.
inline constexpr int kKept = 50;

struct LogFile
{
    QString name; // without folder
    qint64 size = 0;
    QDateTime modified; // local time of the last write
};

// Deletes all but the kKept newest files of each kind in the folder.
void trim(const QString &projectFolder);
// The files of the kind in the folder (no subfolders), newest first.
QList<LogFile> list(const QString &projectFolder, Kind kind);
// Deletes every log file of both kinds in each folder; returns how many went.
int deleteAll(const QStringList &projectFolders);

} // namespace loftwing::logfiles
