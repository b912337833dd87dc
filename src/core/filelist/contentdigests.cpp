/*
 * Keeps each entry's SentContent under a digest of its name and converts the store to and from one
 * checksummed byte block. toBytes writes records only for entries still in the given list, in list
 * order. They sit behind a header of magic, version and count, and the block ends with an XXH3
 * digest of every byte before it. fromBytes accepts a block only when the magic, version, exact
 * length and digest all agree, and otherwise returns an empty store.
 */
#include "core/filelist/contentdigests.h"

#include <QDataStream>
#include <QIODevice>

#include <xxhash.h>

namespace loftwing {

namespace {

// "LWCD", a version, the number of records, the records, and the XXH3 digest of everything
// before it. Big-endian, as QDataStream writes it.
constexpr quint32 kMagic = 0x4c574344;
constexpr quint32 kVersion = 1;
// Three quint32 fields: magic, version and count.
constexpr qsizetype kHeaderSize = 12;
// Six 8-byte fields and one flag byte, 49 bytes a record.
constexpr qsizetype kRecordSize = 6 * 8 + 1;
constexpr qsizetype kChecksumSize = 8;

constexpr quint8 kKnown = 1;
constexpr quint8 kRacy = 2;

quint64 checksumOf(const char *data, qsizetype size)
{
    return XXH3_64bits(data, std::size_t(size));
}

} // namespace

const SentContent *ContentDigests::find(const QString &entryName) const
{
    const auto found = m_contents.constFind(keyOf(entryName));
    return found == m_contents.cend() ? nullptr : &*found;
}

void ContentDigests::set(const QString &entryName, const SentContent &content)
{
    m_contents.insert(keyOf(entryName), content);
}

void ContentDigests::remove(const QString &entryName)
{
    m_contents.remove(keyOf(entryName));
}

QByteArray ContentDigests::toBytes(const std::vector<FileEntry> &entries) const
{
    QByteArray records;
    QDataStream body(&records, QIODevice::WriteOnly);
    quint32 count = 0;
    for (const FileEntry &entry : entries) {
        const quint64 key = keyOf(entry.entryName);
        const auto found = m_contents.constFind(key);
        if (found == m_contents.cend())
            continue;
        const SentContent &content = *found;
        const quint8 flags = (content.known ? kKnown : 0) | (content.racy ? kRacy : 0);
        // The field order must match the read in fromBytes.
        body << key << content.digest << content.stamp.size << content.stamp.modifiedNs << content.stamp.changedNs
             << content.sentTextKey << flags;
        ++count;
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The count covers only the entries that had a record. It is written only after the records
    // are built.
    out << kMagic << kVersion << count;
    out.writeRawData(records.constData(), int(records.size()));
    // The digest covers the header and all records.
    out << checksumOf(bytes.constData(), bytes.size());
    return bytes;
}

ContentDigests ContentDigests::fromBytes(const QByteArray &bytes)
{
    ContentDigests digests;
    // Anything shorter than a header and checksum, 20 bytes, is rejected before it is parsed.
    if (bytes.size() < kHeaderSize + kChecksumSize)
        return digests;
    QDataStream in(bytes);
    quint32 magic = 0;
    quint32 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    const qsizetype payload = bytes.size() - kChecksumSize;
    // The length must match exactly. With 2 records, 12 + 98 = 110 payload bytes plus the 8-byte
    // digest makes 118. Any extra or missing byte rejects the block.
    if (magic != kMagic || version != kVersion || kHeaderSize + qsizetype(count) * kRecordSize != payload)
        return digests;
    // A second stream reads the last 8 bytes, while the first stream carries on from the end of
    // the header.
    QDataStream tail(bytes.sliced(payload));
    quint64 checksum = 0;
    tail >> checksum;
    if (checksum != checksumOf(bytes.constData(), payload))
        return digests;
    digests.m_contents.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        quint64 key = 0;
        SentContent content;
        quint8 flags = 0;
        in >> key >> content.digest >> content.stamp.size >> content.stamp.modifiedNs >> content.stamp.changedNs
            >> content.sentTextKey >> flags;
        content.known = flags & kKnown;
        content.racy = flags & kRacy;
        // If two records share a key, the later one wins.
        digests.m_contents.insert(key, content);
    }
    // A short read at any record empties the whole store rather than keeping part of it.
    if (in.status() != QDataStream::Ok)
        digests.clear();
    return digests;
}

} // namespace loftwing
