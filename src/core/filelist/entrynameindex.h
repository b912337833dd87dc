#pragma once

#include "core/filelist/fileentry.h"

#include <QString>

#include <vector>

namespace loftwing {

// The rows of a list's entries by name, ignoring letter case as QString::toCaseFolded does. A
// table of row numbers with each name's 32-bit hash beside it (so the table grows without
// hashing the names again), eight bytes a slot and between two and four slots an entry: for 100,000 entries about 2 MB, where a hash from
// folded names to rows keeps a node of 32 bytes and more per entry. The names themselves stay
// in the entries; the index is told them with each call.
class EntryNameIndex
{
public:
    void clear();
    // Makes room for count entries without growing on the way.
    void reserve(qsizetype count);
    qsizetype size() const { return m_size; }

    // The row of the entry named like name ignoring case; -1 when there is none.
    qsizetype find(const std::vector<FileEntry> &entries, const QString &name) const;
    // Adds row under the name of entries[row] unless another row has that name already:
    // returns that row then (and adds nothing), else -1.
    qsizetype insert(const std::vector<FileEntry> &entries, qsizetype row);
    // Takes row out, found under the name of entries[row] (before that name changes).
    void remove(const std::vector<FileEntry> &entries, qsizetype row);

private:
    static quint32 hashOf(const QString &name);
    static bool sameIgnoringCase(const QString &left, const QString &right);
    // The slot holding the row named like name, or the empty slot where it would go.
    size_t slotOf(const std::vector<FileEntry> &entries, const QString &name, quint32 hash) const;
    void grow();

    // Row + 1 per slot, 0 for an empty slot; beside it the name's hash.
    std::vector<quint32> m_rows;
    std::vector<quint32> m_hashes;
    qsizetype m_size = 0;
};

} // namespace loftwing
