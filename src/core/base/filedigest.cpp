/*
 * Digests a file's content with streaming 64-bit XXH3 and guards against writes during the
 * reading. The file is opened once as a raw descriptor and its status is taken before and after
 * reading; a digest is given only when both stamps agree. OpenFile and StateDeleter release the
 * descriptor and the hash state on every return path.
 */
#include "core/base/filedigest.h"

#include <QFile>

#include <cerrno>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <xxhash.h>

namespace loftwing {

namespace {

constexpr std::size_t kBlockSize = 1 << 20;

qint64 nanoseconds(const timespec &time)
{
    // Seconds and nanoseconds are folded into one count: 1 s and 5 ns give 1000000005.
    return qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_nsec);
}

struct StateDeleter
{
    void operator()(XXH3_state_t *state) const { XXH3_freeState(state); }
};

class OpenFile
{
public:
    explicit OpenFile(const QString &path)
        : m_descriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY))
    {
    }
    ~OpenFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor;
};

} // namespace

FileStamp FileStamp::of(const struct stat &status)
{
    return {qint64(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

namespace filedigest {

std::optional<FileDigest> digestOfFile(const QString &path)
{
    const OpenFile file(path);
    struct stat before;
    if (file.descriptor() < 0 || ::fstat(file.descriptor(), &before) != 0 || !S_ISREG(before.st_mode))
        return std::nullopt;
    const std::unique_ptr<XXH3_state_t, StateDeleter> state(XXH3_createState());
    if (!state || XXH3_64bits_reset(state.get()) == XXH_ERROR)
        return std::nullopt;
    // Sequential reading tells the kernel to read ahead; most files fit one block.
    ::posix_fadvise(file.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // The buffer is one byte larger than the file, but at most 1 MiB. A 100-byte file gets 101
    // bytes, is read in one call, and the next read returns 0. An empty file still gets a one-byte
    // buffer.
    std::vector<char> block(std::min<std::size_t>(kBlockSize, std::size_t(before.st_size) + 1));
    while (true) {
        const ssize_t count = ::read(file.descriptor(), block.data(), block.size());
        // A read broken off by a signal is retried and not taken as a failure.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        XXH3_64bits_update(state.get(), block.data(), std::size_t(count));
    }
    struct stat after;
    if (::fstat(file.descriptor(), &after) != 0)
        return std::nullopt;
    const FileStamp stamp = FileStamp::of(before);
    // The stamp from before the reading catches a file that grew, shrank or was rewritten in the
    // meantime.
    if (FileStamp::of(after) != stamp)
        return std::nullopt;
    return FileDigest{XXH3_64bits_digest(state.get()), stamp};
}

quint64 digestOfText(const QString &text)
{
    return XXH3_64bits(text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
}

qint64 nowNs()
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

} // namespace filedigest

} // namespace loftwing
