/*
 * Wraps libzip for writing and reading zip archives. write only adds the sources to a new archive;
 * libzip reads and compresses them during zip_close. For that reason the progress and cancel
 * callbacks are registered just before closing, and ProgressState carries the cumulative sizes and
 * the cancel request between them. Reader opens an archive read-only, lists its entries with their
 * stated sizes, and read inflates one entry at a time against a size limit. isSafeEntryName is the
 * check callers apply to an entry name before using it as a path.
 */
#include "core/backup/ziparchive.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
#include <cstdint>

namespace loftwing::ziparchive {

namespace {

struct ProgressState
{
    const Progress *progress = nullptr;
    // Entries of 100 and 200 bytes, for example, give {100, 300}; the last value is the total.
    QList<qint64> ends; // cumulative size at the end of each entry
    bool cancelled = false;
};

void reportProgress(zip_t *, double done, void *state)
{
    auto &progress = *static_cast<ProgressState *>(state);
    if (!progress.progress || !*progress.progress || progress.ends.isEmpty())
        return;
    // With ends {100, 300} and done 0.5, position is 150. The loop passes entry 0 because 150 >=
    // 100 and stops at the last entry, so start is 100, length is 200, and entry 1 is reported as
    // 0.25 done. The max with 1 keeps an archive of empty entries from dividing by zero.
    const qint64 total = std::max<qint64>(progress.ends.last(), 1);
    const qint64 position = qint64(done * double(total));
    int entry = 0;
    while (entry < progress.ends.size() - 1 && position >= progress.ends.at(entry))
        ++entry;
    const qint64 start = entry == 0 ? 0 : progress.ends.at(entry - 1);
    const qint64 length = std::max<qint64>(progress.ends.at(entry) - start, 1);
    const double entryDone = std::clamp(double(position - start) / double(length), 0.0, 1.0);
    // A false return is only remembered here; libzip stops once cancelRequested returns 1.
    if (!(*progress.progress)(entry, entryDone, done))
        progress.cancelled = true;
}

int cancelRequested(zip_t *, void *state)
{
    return static_cast<ProgressState *>(state)->cancelled ? 1 : 0;
}

} // namespace

WriteResult write(const QString &path, const QList<Source> &sources, const QString &password, const Progress &progress)
{
    WriteResult result;
    int zipError = 0;
    // Because of ZIP_TRUNCATE, the archive starts with no entries even when path already holds
    // one.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zipError);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, zipError);
        result.error = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return result;
    }
    const QByteArray secret = password.toUtf8();
    ProgressState state;
    state.progress = &progress;
    qint64 total = 0;
    // Every failure before closing discards the archive, so an existing file at path is not
    // replaced.
    const auto fail = [&](const QString &what) {
        result.error = what + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return result;
    };
    for (const Source &source : sources) {
        zip_source_t *content = nullptr;
        qint64 size = 0;
        if (!source.localPath.isEmpty()) {
            QFile file(source.localPath);
            // An unreadable file is left out, recorded in missing and not counted in packed, and
            // the run goes on.
            if (!file.open(QIODevice::ReadOnly)) {
                result.missing.append(source.localPath);
                continue;
            }
            size = file.size();
            content = zip_source_file(archive, QFile::encodeName(source.localPath).constData(), 0, 0);
        } else {
            size = source.data.size();
            content = zip_source_buffer(archive, source.data.constData(), zip_uint64_t(source.data.size()), 0);
        }
        if (!content)
            return fail(source.entryName);
        const QByteArray name = source.entryName.toUtf8();
        const zip_int64_t index = zip_file_add(archive, name.constData(), content, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // After a failed add, the source still belongs to this code and must be freed here;
            // once an add succeeds, libzip owns it.
            zip_source_free(content);
            return fail(source.entryName);
        }
        const bool deflate = source.compression == Compression::Deflate;
        // Deflate is set to level 9, the strongest.
        if (zip_set_file_compression(archive, zip_uint64_t(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                     deflate ? 9 : 0)
            != 0)
            return fail(source.entryName);
        if (!secret.isEmpty()
            && zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, secret.constData()) != 0)
            return fail(source.entryName);
        total += size;
        state.ends.append(total);
        ++result.packed;
    }
    zip_register_progress_callback_with_state(archive, 0.01, reportProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(archive, cancelRequested, nullptr, &state);
    // After a failed close the archive is still open, so it is discarded. The cancel flag tells a
    // user cancel apart from a write error.
    if (zip_close(archive) != 0) {
        result.cancelled = state.cancelled;
        result.error = state.cancelled ? QStringLiteral("abgebrochen") : QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        result.packed = 0;
        return result;
    }
    if (result.packed == 0 && !QFile::exists(path)) {
        // libzip writes no file for an archive without entries.
        result.error = QStringLiteral("keine Datei zum Packen");
        return result;
    }
    result.ok = true;
    return result;
}

struct Reader::Private
{
    zip_t *archive = nullptr;
    ~Private()
    {
        if (archive)
            zip_discard(archive);
    }
};

Reader::Reader() : d(std::make_unique<Private>()) {}

Reader::~Reader() = default;

bool Reader::open(const QString &path, const QString &password, QString *error)
{
    int zipError = 0;
    d->archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zipError);
    if (!d->archive) {
        if (error) {
            zip_error_t details;
            zip_error_init_with_code(&details, zipError);
            *error = QString::fromUtf8(zip_error_strerror(&details));
            zip_error_fini(&details);
        }
        return false;
    }
    // One default password serves every entry read later. An empty password leaves an archive
    // without encryption readable.
    if (!password.isEmpty())
        zip_set_default_password(d->archive, password.toUtf8().constData());
    m_entries.clear();
    const zip_int64_t count = zip_get_num_entries(d->archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(d->archive, zip_uint64_t(index), 0, &stat) != 0)
            continue;
        const bool sized = stat.valid & ZIP_STAT_SIZE;
        // A size libzip does not report becomes -1, which read refuses. Sizes above INT64_MAX are
        // clamped.
        m_entries.append({QString::fromUtf8(stat.name), sized ? qint64(std::min<zip_uint64_t>(stat.size, INT64_MAX)) : -1});
    }
    return true;
}

std::optional<QByteArray> Reader::read(int index, qint64 maximumSize, QString *error)
{
    const auto fail = [error](const QString &what) {
        if (error)
            *error = what;
        return std::nullopt;
    };
    if (!d->archive || index < 0 || index >= m_entries.size())
        return fail(QStringLiteral("kein solcher Eintrag"));
    const qint64 size = m_entries.at(index).size;
    // The stated size is checked before anything is inflated, so the buffer never grows beyond
    // maximumSize.
    if (size < 0 || size > maximumSize)
        return fail(QStringLiteral("zu groß"));
    zip_file_t *file = zip_fopen_index(d->archive, zip_uint64_t(index), 0);
    if (!file)
        return fail(QString::fromUtf8(zip_strerror(d->archive)));
    QByteArray data(size, Qt::Uninitialized);
    qint64 done = 0;
    // zip_fread may return fewer bytes than asked for, so reading repeats until the stated size is
    // filled or a read returns 0 or an error.
    while (done < size) {
        const zip_int64_t got = zip_fread(file, data.data() + done, zip_uint64_t(size - done));
        if (got <= 0)
            break;
        done += got;
    }
    // One more read notices data beyond the stated size and lets libzip check the checksum.
    char extra = 0;
    const zip_int64_t tail = done == size ? zip_fread(file, &extra, 1) : -1;
    const QString problem = QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)));
    zip_fclose(file);
    // tail must be 0, the end of the data. A value of 1 means more bytes than the stated size, and
    // -1 means a read or checksum error; both refuse the entry.
    if (done != size || tail != 0)
        return fail(problem);
    return data;
}

bool isSafeEntryName(const QString &name)
{
    // For example, "Config/a/b.zip" passes, while "/x", "a\b", "a//b", "./x", "a/../b" and "C:x"
    // are refused.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    for (const QStringView part : QStringView(name).split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    }
    // "C:x" would name a drive to the Windows program that made older archives.
    return !(name.size() >= 2 && name.at(1) == QLatin1Char(':'));
}

} // namespace loftwing::ziparchive
