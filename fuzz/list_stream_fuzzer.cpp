// Feeds arbitrary bytes to the file list's stream reader, once as a whole array and twice piece by
// piece (single bytes, and pieces of 13 bytes), as a stored list comes out of its container. The
// reader must never crash, and the pieces must give exactly what the whole array gives: the same
// entries, widths, caption, and the same error with its byte offset.
#include "core/filelist/liststream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace loftwing;

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

class PieceSource : public liststream::StreamSource
{
public:
    PieceSource(const QByteArray &stream, qint64 pieceSize) : m_stream(stream), m_pieceSize(pieceSize) {}

    qint64 size() const override { return m_stream.size(); }
    qint64 readInto(char *buffer, qint64 capacity) override
    {
        const qint64 count = std::min({capacity, m_pieceSize, m_stream.size() - m_done});
        std::memcpy(buffer, m_stream.constData() + m_done, size_t(std::max<qint64>(count, 0)));
        m_done += std::max<qint64>(count, 0);
        return count;
    }

private:
    const QByteArray &m_stream;
    qint64 m_pieceSize;
    qint64 m_done = 0;
};

void requireSame(const liststream::ReadResult &pieces, const liststream::ReadResult &whole)
{
    require(pieces.ok == whole.ok, "pieces and whole array differ in ok");
    require(pieces.error == whole.error, "pieces and whole array give different errors");
    require(pieces.entries == whole.entries, "pieces and whole array give different entries");
    require(pieces.widths.status == whole.widths.status && pieces.widths.size == whole.widths.size,
            "pieces and whole array give different widths");
    require(pieces.widthsFound == whole.widthsFound, "pieces and whole array differ in widthsFound");
    require(pieces.column1Caption == whole.column1Caption, "pieces and whole array give different captions");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stream = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const liststream::ReadResult whole = liststream::read(stream);
    require(whole.ok == whole.error.isEmpty(), "an error text without a failure, or a failure without one");
    for (const qint64 pieceSize : {qint64(1), qint64(13)}) {
        PieceSource source(stream, pieceSize);
        requireSame(liststream::read(source), whole);
    }
    return 0;
}
