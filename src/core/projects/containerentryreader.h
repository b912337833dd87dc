#pragma once

#include "core/projects/projectcontainer.h"

#include <QByteArray>
#include <QString>

#include <memory>

struct zip;
struct zip_file;
struct zip_source;

namespace loftwing {

// The entry of a project's container, read piece by piece: libzip reads the archive itself (from
// its file, or from bytes in memory) and inflates into the caller's buffer, so that an entry as
// large as a file list is never held whole.
class ContainerEntryReader
{
public:
    ContainerEntryReader();
    ~ContainerEntryReader();
    ContainerEntryReader(const ContainerEntryReader &) = delete;
    ContainerEntryReader &operator=(const ContainerEntryReader &) = delete;

    // Opens the archive file and its entry named like the project, the name being the password
    // as well: Ok, Missing when there is no such file, otherwise Unreadable and error() says why.
    ProjectContainer::Status openFile(const QString &filePath, const QString &projectName);
    // The same for an archive in memory, whose bytes must outlive the reader.
    ProjectContainer::Status openBytes(const QByteArray &archive, const QString &projectName);

    // The entry's length as the archive states it; reading gives no more.
    qint64 size() const { return m_size; }
    // Copies the next bytes of the entry to buffer, at most capacity of them, and returns how
    // many; 0 at the end of the entry or when reading failed (finish() then tells which).
    qint64 read(char *buffer, qint64 capacity);
    // Once reading is over: reads past what the caller left of the entry and one byte beyond its
    // end, which lets libzip compare the checksum and notice data the entry should not have: Ok,
    // BadChecksum (wrong password or damage) or Unreadable.
    ProjectContainer::Status finish();

    // What libzip reported, for the log.
    const QString &error() const { return m_error; }

private:
    struct ArchiveCloser
    {
        void operator()(zip *archive) const;
    };
    struct EntryCloser
    {
        void operator()(zip_file *entry) const;
    };

    ProjectContainer::Status openEntry(zip_source *source, const QString &projectName);
    ProjectContainer::Status unreadable(const QString &reason);
    ProjectContainer::Status failedRead();

    std::unique_ptr<zip, ArchiveCloser> m_archive;
    std::unique_ptr<zip_file, EntryCloser> m_entry;
    qint64 m_size = 0;
    qint64 m_done = 0;
    bool m_readFailed = false;
    QString m_error;
};

} // namespace loftwing
