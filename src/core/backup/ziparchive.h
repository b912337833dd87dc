#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace loftwing::ziparchive {

enum class Compression { Store, Deflate };

// What an archive writer is given: a file on disk or bytes in memory, under an entry name that
// holds its folders with "/".
struct Source
{
    QString entryName;
    QString localPath;  // a file on disk, read when the archive is written
    QByteArray data;    // used when localPath is empty
    Compression compression = Compression::Deflate;
};

struct WriteResult
{
    bool ok = false;
    bool cancelled = false;
    int packed = 0;            // entries written
    QStringList missing;       // local files that could not be read and were left out
    QString error;
};

// How far the writing is: the entry being written (0-based), its share done, and the whole
// share done (both 0.0 to 1.0). Returning false cancels the writing.
using Progress = std::function<bool(int entry, double entryDone, double totalDone)>;

// Writes an archive of the sources to path. libzip writes into a temporary file beside path and
// renames it over path only when everything was written, so a failed or cancelled run leaves no
// partial archive (and an older file of that name untouched). With a password every entry is
// encrypted with the traditional zip method, which every unzip reads.
WriteResult write(const QString &path, const QList<Source> &sources, const QString &password = {},
                  const Progress &progress = {});

struct Entry
{
    QString name;
    qint64 size = 0;
};

// An archive opened for reading.
class Reader
{
public:
    Reader();
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Opens the archive file; false with error when it is missing or no zip archive.
    bool open(const QString &path, const QString &password, QString *error = nullptr);
    const QList<Entry> &entries() const { return m_entries; }
    // The data of entry index, refused when it would inflate beyond maximumSize; std::nullopt
    // with error on a wrong password, damage or a size beyond the limit.
    std::optional<QByteArray> read(int index, qint64 maximumSize, QString *error = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
    QList<Entry> m_entries;
};

// An entry name that stays inside the folder it is unpacked to: relative, no "." or ".."
// parts, no backslash, no empty part, no control characters.
bool isSafeEntryName(const QString &name);

} // namespace loftwing::ziparchive
