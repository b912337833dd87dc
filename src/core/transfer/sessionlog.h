#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace loftwing {

// The line format of the session log. A stamped line begins with the time ("hh:mm:ss zzz "),
// then an eight-character label, then the text; the first character of a message decides the
// label: "!" error, "#" dial-up, "&" a bare hint without stamp, "*" debug, "+" status, "-" test,
// "<" server reply, ">" command, "_" a dash, "|" report line without label.
namespace sessionlog {

QString timeStamp(const QTime &time);
// The lines a message becomes. clientLabelUpper: ">" lines get "Client  " (file-list mode)
// rather than "client  " (client mode).
QStringList format(const QString &message, const QTime &now, bool clientLabelUpper);
// A line with a time stamp (its third character is ":").
bool isStamped(const QString &line);
// The first line of an error ("!") message.
bool isErrorLine(const QString &line);

// A message of the extra connection `number` of a parallel upload: "[number] " after the
// message's first character and the blank behind it ("> [2] STOR a.htm", "! [3] 552 ..."), so
// that it keeps its label and an error still counts as one; a message without a known first
// character gets the tag in front; an empty message stays empty.
QString taggedMessage(const QString &message, int number);

// A line of the send list: mode word, time, transfer type, local path.
QString sendListLine(bool fileListMode, const QDateTime &time, bool binary, const QString &localPath);
// The base name of a log file written at that time: "dd-mm-yyyy-hh-nn-ss-zzz".
QString fileBaseName(const QDateTime &time);

// Writes the lines with CR LF line ends (UTF-8) to the file, replacing it atomically.
bool writeLines(const QString &filePath, const QStringList &lines, QString *error = nullptr);

} // namespace sessionlog
} // namespace loftwing
