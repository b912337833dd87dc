#include "core/projects/containerentryreader.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
#include <array>

namespace loftwing {

namespace {

using Status = ProjectContainer::Status;

// An uncompressed entry may not grow past this; a larger claim is damage or an attack.
constexpr zip_uint64_t kMaximumEntrySize = 2ull * 1024 * 1024 * 1024;

QString libzipError(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

void ContainerEntryReader::ArchiveCloser::operator()(zip *archive) const
{
    zip_discard(archive);
}

void ContainerEntryReader::EntryCloser::operator()(zip_file *entry) const
{
    zip_fclose(entry);
}

ContainerEntryReader::ContainerEntryReader() = default;
ContainerEntryReader::~ContainerEntryReader() = default;

Status ContainerEntryReader::unreadable(const QString &reason)
{
    m_error = reason;
    return Status::Unreadable;
}

Status ContainerEntryReader::openFile(const QString &filePath, const QString &projectName)
{
    if (!QFile::exists(filePath))
        return Status::Missing;
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t *source = zip_source_file_create(QFile::encodeName(filePath).constData(), 0, -1, &zipError);
    const QString reason = source ? QString() : libzipError(&zipError);
    zip_error_fini(&zipError);
    return source ? openEntry(source, projectName) : unreadable(reason);
}

Status ContainerEntryReader::openBytes(const QByteArray &archive, const QString &projectName)
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t *source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &zipError);
    const QString reason = source ? QString() : libzipError(&zipError);
    zip_error_fini(&zipError);
    return source ? openEntry(source, projectName) : unreadable(reason);
}

// Takes the source over: the archive frees it, or this function when there is no archive.
Status ContainerEntryReader::openEntry(zip_source_t *source, const QString &projectName)
{
    m_entry.reset();
    m_archive.reset();
    m_size = 0;
    m_done = 0;
    m_readFailed = false;
    m_error.clear();

    zip_error_t zipError;
    zip_error_init(&zipError);
    m_archive.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError));
    if (!m_archive) {
        zip_source_free(source);
        const QString reason = libzipError(&zipError);
        zip_error_fini(&zipError);
        return unreadable(reason);
    }
    zip_error_fini(&zipError);

    const QByteArray name = projectName.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(m_archive.get(), name.constData(), ZIP_FL_ENC_GUESS, &stat) != 0)
        return unreadable(QString::fromUtf8(zip_strerror(m_archive.get())));
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaximumEntrySize)
        return unreadable(QStringLiteral("Der Eintrag ist zu groß"));
    m_entry.reset(zip_fopen_encrypted(m_archive.get(), name.constData(), 0, name.constData()));
    if (!m_entry)
        return unreadable(QString::fromUtf8(zip_strerror(m_archive.get())));
    m_size = qint64(stat.size);
    return Status::Ok;
}

qint64 ContainerEntryReader::read(char *buffer, qint64 capacity)
{
    if (!m_entry || m_readFailed)
        return 0;
    const qint64 wanted = std::min(capacity, m_size - m_done);
    if (wanted <= 0)
        return 0;
    const zip_int64_t got = zip_fread(m_entry.get(), buffer, zip_uint64_t(wanted));
    if (got <= 0) {
        m_readFailed = true;
        return 0;
    }
    m_done += got;
    return got;
}

Status ContainerEntryReader::failedRead()
{
    zip_error_t *fileError = zip_file_get_error(m_entry.get());
    m_error = libzipError(fileError);
    return zip_error_code_zip(fileError) == ZIP_ER_CRC ? Status::BadChecksum : Status::Unreadable;
}

Status ContainerEntryReader::finish()
{
    // Without an entry, error() still holds why opening failed.
    if (!m_entry)
        return Status::Unreadable;
    std::array<char, 64 * 1024> rest;
    while (m_done < m_size && read(rest.data(), qint64(rest.size())) > 0) {
    }
    if (m_done != m_size)
        return failedRead();
    // One more read notices data beyond the stated size and lets libzip check the checksum.
    char extra = 0;
    if (zip_fread(m_entry.get(), &extra, 1) != 0)
        return failedRead();
    return Status::Ok;
}

} // namespace loftwing
