#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace loftwing {

// Which way a file travels: a download replaces a local file, an upload a server file.
enum class TransferDirection { Download, Upload };

// What is known of one file: its size (-1 when unknown) and its modification time (invalid when
// unknown). Server times come from listings, which give minutes.
struct FileFacts
{
    qint64 size = -1;
    QDateTime modified;

    // A listing's "dd.mm.yyyy-hh:nn" read as local time; an unreadable text leaves the time unknown.
    static FileFacts fromListing(qint64 size, const QString &dateText);
    // A local file, links not followed; size -1 when there is no regular file.
    static FileFacts ofLocalFile(const QString &path);
};

// The answers to "Die Datei ... gibt es schon", in the order the box shows them.
enum class ReplaceAnswer { Replace = 0, Skip = 1, ReplaceAll = 2, SkipAll = 3 };

// The question before a transfer writes over a file of the same name: the facts of the file
// that is there and of the one that would replace it, whether they differ at all, and which
// answer Enter gives.
//
// Two files differ unless their sizes are equal and both times are known and equal to the
// minute (listings give no seconds). An identical file is replaced without a question: the user
// asked for the transfer, and writing an equal copy loses nothing. Skipping is the default when
// the file that is there is newer, or when it cannot be told which one is (a time unknown, or
// equal times with different sizes): the default never loses work.
class OverwriteQuestion
{
public:
    OverwriteQuestion(TransferDirection direction, QString name, FileFacts existing, FileFacts incoming);

    bool differs() const;
    // The file that is there is newer to the minute than the one that would replace it.
    bool existingIsNewer() const;
    ReplaceAnswer defaultAnswer() const;

    // "Die Datei NAME gibt es schon ..." with both sizes and times in German forms.
    QString text() const;
    // "Ersetzen", "Überspringen", "Alle ersetzen", "Alle überspringen", in ReplaceAnswer order.
    static QStringList answerCaptions();

private:
    // The facts as one line: "3.000 Bytes, 13.12.2026 18:40".
    static QString factsText(const FileFacts &facts);

    TransferDirection m_direction;
    QString m_name;
    FileFacts m_existing;
    FileFacts m_incoming;
};

} // namespace loftwing
