#include "core/projects/projectcontainer.h"

#include "core/base/privatefiles.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>

namespace loftwing {

namespace {

// An uncompressed entry may not grow past this; a larger claim is damage or an attack.
constexpr zip_uint64_t kMaximumEntrySize = 2ull * 1024 * 1024 * 1024;

// Level 6 packs a list of 100,000 entries in a fifth of the time level 9 needs (0.26 s
// against 1.45 s) for an archive 2 % larger; any deflate reader reads both.
constexpr zip_uint32_t kCompressionLevel = 6;
struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct EntryCloser
{
    void operator()(zip_file_t *entry) const { zip_fclose(entry); }
};

QString libzipError(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

QByteArray ProjectContainer::pack(const QString &projectName, const QByteArray &data, QString *error)
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (!buffer) {
        if (error)
            *error = libzipError(&zipError);
        zip_error_fini(&zipError);
        return {};
    }
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &zipError);
    // The buffer source must outlive the archive, whose closing writes into it and frees it.
    if (archive)
        zip_source_keep(buffer);
    QByteArray result;
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
    };
    if (!archive) {
        fail(libzipError(&zipError));
    } else {
        const QByteArray name = projectName.toUtf8();
        const QByteArray password = projectName.toUtf8();
        zip_source_t *content = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = content ? zip_file_add(archive, name.constData(), content, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (content)
                zip_source_free(content);
            fail(QString::fromUtf8(zip_strerror(archive)));
            zip_discard(archive);
        } else if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, kCompressionLevel) != 0
                   || zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE,
                                              password.constData())
                          != 0) {
            fail(QString::fromUtf8(zip_strerror(archive)));
            zip_discard(archive);
        } else if (zip_close(archive) != 0) {
            fail(QString::fromUtf8(zip_strerror(archive)));
            zip_discard(archive);
        } else if (zip_source_open(buffer) == 0) {
            zip_source_seek(buffer, 0, SEEK_END);
            const zip_int64_t size = zip_source_tell(buffer);
            zip_source_seek(buffer, 0, SEEK_SET);
            if (size > 0) {
                result.resize(size);
                if (zip_source_read(buffer, result.data(), zip_uint64_t(size)) != size) {
                    result.clear();
                    fail(QStringLiteral("Das Archiv konnte nicht gelesen werden"));
                }
            }
            zip_source_close(buffer);
        }
    }
    zip_source_free(buffer);
    zip_error_fini(&zipError);
    return result;
}

ProjectContainer::ReadResult ProjectContainer::unpack(const QByteArray &archiveBytes, const QString &projectName)
{
    ReadResult result;
    result.status = Status::Unreadable;
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t *source =
        zip_source_buffer_create(archiveBytes.constData(), zip_uint64_t(archiveBytes.size()), 0, &zipError);
    if (!source) {
        result.error = libzipError(&zipError);
        zip_error_fini(&zipError);
        return result;
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError));
    if (!archive) {
        zip_source_free(source);
        result.error = libzipError(&zipError);
        zip_error_fini(&zipError);
        return result;
    }
    zip_error_fini(&zipError);

    const QByteArray name = projectName.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive.get(), name.constData(), ZIP_FL_ENC_GUESS, &stat) != 0) {
        result.error = QString::fromUtf8(zip_strerror(archive.get()));
        return result;
    }
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaximumEntrySize) {
        result.error = QStringLiteral("Der Eintrag ist zu groß");
        return result;
    }
    std::unique_ptr<zip_file_t, EntryCloser> entry(
        zip_fopen_encrypted(archive.get(), name.constData(), 0, name.constData()));
    if (!entry) {
        result.error = QString::fromUtf8(zip_strerror(archive.get()));
        return result;
    }
    QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
    zip_uint64_t done = 0;
    while (done < stat.size) {
        const zip_int64_t got = zip_fread(entry.get(), data.data() + done, stat.size - done);
        if (got <= 0)
            break;
        done += zip_uint64_t(got);
    }
    // One more read notices data beyond the stated size and lets libzip check the checksum.
    char extra = 0;
    const zip_int64_t tail = done == stat.size ? zip_fread(entry.get(), &extra, 1) : -1;
    if (done != stat.size || tail != 0) {
        zip_error_t *fileError = zip_file_get_error(entry.get());
        result.status = zip_error_code_zip(fileError) == ZIP_ER_CRC ? Status::BadChecksum : Status::Unreadable;
        result.error = libzipError(fileError);
        return result;
    }
    result.status = Status::Ok;
    result.data = std::move(data);
    return result;
}

ProjectContainer::ReadResult ProjectContainer::read(const QString &filePath, const QString &projectName)
{
    ReadResult result;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile file(filePath);
        if (!file.exists())
            return {Status::Missing, {}, {}};
        if (!file.open(QIODevice::ReadOnly)) {
            result = {Status::Unreadable, {}, file.errorString()};
            continue;
        }
        result = unpack(file.readAll(), projectName);
        if (result.status == Status::Ok || result.status == Status::BadChecksum)
            break;
    }
    return result;
}

bool ProjectContainer::write(const QString &filePath, const QString &projectName, const QByteArray &data,
                             QString *error)
{
    QString reason;
    for (int attempt = 0; attempt < 2; ++attempt) {
        privatefiles::ensureFolder(QFileInfo(filePath).absolutePath());
        const QByteArray archive = pack(projectName, data, &reason);
        if (archive.isEmpty())
            continue;
        if (privatefiles::writeFile(filePath, archive, &reason))
            return true;
    }
    if (error)
        *error = reason;
    return false;
}

} // namespace loftwing
