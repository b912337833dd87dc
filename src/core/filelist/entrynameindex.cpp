#include "core/filelist/entrynameindex.h"

#include <algorithm>
#include <cstring>

namespace loftwing {

namespace {

char16_t asciiFolded(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
}

size_t slotCountFor(qsizetype count)
{
    // At most half of the slots in use.
    size_t slotCount = 16;
    while (slotCount < size_t(count) * 2)
        slotCount *= 2;
    return slotCount;
}

// Mixes in UTF-16 units four at a time, one multiply per 64-bit word.
class FoldedNameHash
{
public:
    void addWord(quint64 word)
    {
        m_hash = (m_hash ^ word) * 0x9E3779B97F4A7C15ull;
        m_hash ^= m_hash >> 29;
    }
    quint32 value() const { return quint32(m_hash ^ (m_hash >> 32)); }

private:
    quint64 m_hash = 0x2545F4914F6CDD1Dull;
};

constexpr quint64 inEveryUnit(quint64 unit)
{
    return unit * 0x0001000100010001ull;
}

// Whether one of the four units of a word lies beyond ASCII.
bool beyondAscii(quint64 word)
{
    return (word & inEveryUnit(0xFF80)) != 0;
}

// The four ASCII units of a word with 'A' to 'Z' made lower case at once: a unit gains the 0x80
// bit in the first sum when it is 'A' or above, in the second when it is above 'Z'. Units below
// 0x80 never carry into the unit beside them.
quint64 asciiFoldedWord(quint64 word)
{
    const quint64 fromA = word + inEveryUnit(0x80 - 'A');
    const quint64 pastZ = word + inEveryUnit(0x80 - 'Z' - 1);
    const quint64 upper = fromA & ~pastZ & inEveryUnit(0x80);
    return word | (upper >> 2);
}

// Up to four units as one word, laid out as in memory; missing units are zero.
quint64 wordAt(const char16_t *units, qsizetype count)
{
    quint64 word = 0;
    std::memcpy(&word, units, size_t(count) * sizeof(char16_t));
    return word;
}

const char16_t *unitsOf(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.constData());
}

} // namespace

quint32 EntryNameIndex::hashOf(const QString &name)
{
    // ASCII, by far the most common, is folded on the way; a name with anything else is folded
    // by Qt first. Either way the hash is that of the folded units.
    FoldedNameHash hash;
    const qsizetype size = name.size();
    for (qsizetype at = 0; at < size; at += 4) {
        const quint64 word = wordAt(unitsOf(name) + at, std::min<qsizetype>(4, size - at));
        if (beyondAscii(word)) {
            const QString folded = name.toCaseFolded();
            FoldedNameHash foldedHash;
            for (qsizetype from = 0; from < folded.size(); from += 4)
                foldedHash.addWord(wordAt(unitsOf(folded) + from, std::min<qsizetype>(4, folded.size() - from)));
            return foldedHash.value();
        }
        hash.addWord(asciiFoldedWord(word));
    }
    return hash.value();
}

bool EntryNameIndex::sameIgnoringCase(const QString &left, const QString &right)
{
    // Up to the first character beyond ASCII both fold in step, so a difference there is one
    // of the folded names; from that character on Qt folds them.
    const qsizetype common = std::min(left.size(), right.size());
    const auto foldedByQt = [&] { return left.toCaseFolded() == right.toCaseFolded(); };
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t a = left[i].unicode();
        const char16_t b = right[i].unicode();
        if (a >= 0x80 || b >= 0x80)
            return foldedByQt();
        if (asciiFolded(a) != asciiFolded(b))
            return false;
    }
    if (left.size() == right.size())
        return true;
    const QString &longer = left.size() > right.size() ? left : right;
    for (qsizetype i = common; i < longer.size(); ++i) {
        if (longer[i].unicode() >= 0x80)
            return foldedByQt();
    }
    return false;
}

void EntryNameIndex::clear()
{
    m_rows = {};
    m_hashes = {};
    m_size = 0;
}

void EntryNameIndex::reserve(qsizetype count)
{
    if (slotCountFor(count) <= m_rows.size())
        return;
    // Rebuilt by the next insert, which knows the names.
    if (m_size == 0) {
        m_rows.assign(slotCountFor(count), 0);
        m_hashes.assign(m_rows.size(), 0);
    }
}

size_t EntryNameIndex::slotOf(const std::vector<FileEntry> &entries, const QString &name, quint32 hash) const
{
    const size_t mask = m_rows.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint32 stored = m_rows[slot];
        if (stored == 0)
            return slot;
        // A row past the entries is one a batch takes while the views are told of it.
        if (m_hashes[slot] == hash && stored <= entries.size() && sameIgnoringCase(entries[stored - 1].entryName, name))
            return slot;
    }
}

qsizetype EntryNameIndex::find(const std::vector<FileEntry> &entries, const QString &name) const
{
    if (m_size == 0)
        return -1;
    const quint32 stored = m_rows[slotOf(entries, name, hashOf(name))];
    return stored == 0 ? -1 : qsizetype(stored) - 1;
}

void EntryNameIndex::grow()
{
    std::vector<quint32> rows(std::max<size_t>(m_rows.size() * 2, 16), 0);
    std::vector<quint32> hashes(rows.size(), 0);
    const size_t mask = rows.size() - 1;
    for (size_t old = 0; old < m_rows.size(); ++old) {
        if (m_rows[old] == 0)
            continue;
        size_t slot = m_hashes[old] & mask;
        while (rows[slot] != 0)
            slot = (slot + 1) & mask;
        rows[slot] = m_rows[old];
        hashes[slot] = m_hashes[old];
    }
    m_rows = std::move(rows);
    m_hashes = std::move(hashes);
}

qsizetype EntryNameIndex::insert(const std::vector<FileEntry> &entries, qsizetype row)
{
    if (size_t(m_size + 1) * 2 > m_rows.size())
        grow();
    const QString &name = entries[size_t(row)].entryName;
    const quint32 hash = hashOf(name);
    const size_t slot = slotOf(entries, name, hash);
    if (m_rows[slot] != 0)
        return qsizetype(m_rows[slot]) - 1;
    m_rows[slot] = quint32(row + 1);
    m_hashes[slot] = hash;
    ++m_size;
    return -1;
}

void EntryNameIndex::remove(const std::vector<FileEntry> &entries, qsizetype row)
{
    if (m_size == 0)
        return;
    const size_t mask = m_rows.size() - 1;
    size_t slot = hashOf(entries[size_t(row)].entryName) & mask;
    while (m_rows[slot] != 0 && m_rows[slot] != quint32(row + 1))
        slot = (slot + 1) & mask;
    if (m_rows[slot] == 0)
        return;
    // Linear probing without tombstones: later rows of the same run move up into the gap unless
    // their home slot lies after the gap.
    size_t gap = slot;
    for (size_t next = (gap + 1) & mask; m_rows[next] != 0; next = (next + 1) & mask) {
        const size_t home = m_hashes[next] & mask;
        const bool homeAfterGap = gap <= next ? (home > gap && home <= next) : (home > gap || home <= next);
        if (homeAfterGap)
            continue;
        m_rows[gap] = m_rows[next];
        m_hashes[gap] = m_hashes[next];
        gap = next;
    }
    m_rows[gap] = 0;
    m_hashes[gap] = 0;
    --m_size;
}

} // namespace loftwing
