#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace loftwing {

class ContainerEntryReader;

// A project's zip archive ("Projekt.zip" with the settings, "Dateien.zip" with the file list):
// one entry named like the project, deflated and encrypted with the traditional zip
// password encryption, the password being the project name.
class ProjectContainer
{
public:
    enum class Status {
        Ok,
        Missing,     // there is no such file
        Unreadable,  // not a zip archive, no entry of that name, wrong password, or damaged
        BadChecksum, // the entry's data does not match its checksum (wrong password or damage)
    };

    struct ReadResult
    {
        Status status = Status::Missing;
        QByteArray data;
        QString error; // what libzip reported, for the log
    };

    // Reads the entry named like the project. A failed read is tried once more, except after a
    // bad checksum, which a second read would only repeat.
    static ReadResult read(const QString &filePath, const QString &projectName);

    // The same for an entry too large to hold whole: readEntry gets the opened entry and reads of
    // it what it needs; the rest is read past, so that the checksum is checked all the same. Tried
    // once more like read(), when opening or reading failed; readEntry then starts afresh.
    // Returns the container's status (readEntry is not called when it cannot be opened) and puts
    // libzip's report into error.
    static Status readInPieces(const QString &filePath, const QString &projectName,
                               const std::function<void(ContainerEntryReader &entry)> &readEntry,
                               QString *error = nullptr);

    // Writes the archive to a temporary file in the same folder and renames it over the old one,
    // so that a crash leaves either the old or the new archive, never none. Creates the folder.
    static bool write(const QString &filePath, const QString &projectName, const QByteArray &data,
                      QString *error = nullptr);

    // The archive as bytes, and the entry of archive bytes (used by write and read, and by
    // backups that keep containers in other archives).
    static QByteArray pack(const QString &projectName, const QByteArray &data, QString *error = nullptr);
    static ReadResult unpack(const QByteArray &archive, const QString &projectName);
};

} // namespace loftwing
