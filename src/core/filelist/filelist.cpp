#include "core/filelist/filelist.h"

#include <algorithm>

#include <malloc.h>

namespace loftwing {

namespace {

// From this many entries a reset gives the allocator's free memory back to the system.
constexpr size_t kLargeList = 10'000;

} // namespace

FileList::FileList(QObject *parent) : QObject(parent)
{
}

QString FileList::foldedName(const QString &name)
{
    return name.toCaseFolded();
}

void FileList::rebuildIndex() const
{
    m_index.clear();
    m_index.reserve(qsizetype(m_entries.size()));
    for (size_t row = 0; row < m_entries.size(); ++row)
        m_index.insert(m_entries, qsizetype(row));
    m_indexValid = true;
}

qsizetype FileList::find(const QString &name) const
{
    if (!m_indexValid)
        rebuildIndex();
    return m_index.find(m_entries, name);
}

void FileList::setUnsaved(bool unsaved)
{
    if (m_unsavedChanges == unsaved)
        return;
    m_unsavedChanges = unsaved;
    emit unsavedChangesChanged(unsaved);
}

void FileList::markSaved()
{
    setUnsaved(false);
}

void FileList::markChanged()
{
    setUnsaved(true);
}

void FileList::reset(std::vector<FileEntry> entries)
{
    emit listAboutToBeReset();
    m_entries = std::move(entries);
    // A stored list with names that differ only in letter case keeps the first of them.
    rebuildIndex();
    if (m_index.size() != qsizetype(m_entries.size())) {
        std::vector<FileEntry> unique;
        unique.reserve(m_entries.size());
        EntryNameIndex seen;
        seen.reserve(qsizetype(m_entries.size()));
        for (FileEntry &entry : m_entries) {
            unique.push_back(std::move(entry));
            if (seen.insert(unique, qsizetype(unique.size()) - 1) >= 0)
                unique.pop_back();
        }
        m_entries = std::move(unique);
        m_index = std::move(seen);
    }
    // A large list was just read: what the reading used and let go (the archive, the stream)
    // is free but still held by the allocator, in holes between the entries; it goes back to
    // the system instead of staying resident as long as the program runs.
    if (m_entries.size() >= kLargeList)
        ::malloc_trim(0);
    emit listReset();
    setUnsaved(false);
}

void FileList::clear()
{
    const bool hadEntries = !m_entries.empty();
    emit listAboutToBeReset();
    m_entries.clear();
    m_index.clear();
    m_indexValid = true;
    totals = {};
    emit listReset();
    if (hadEntries)
        setUnsaved(true);
}

bool FileList::append(FileEntry entry)
{
    if (find(entry.entryName) >= 0)
        return false;
    const qsizetype row = size();
    emit entriesAboutToBeAppended(row, row);
    m_entries.push_back(std::move(entry));
    m_index.insert(m_entries, row);
    emit entriesAppended();
    setUnsaved(true);
    return true;
}

qsizetype FileList::appendAll(std::vector<FileEntry> entries)
{
    if (!m_indexValid)
        rebuildIndex();
    // Each name is hashed once: the index tells names that exist or came earlier in the batch,
    // and takes the new rows at the same time. The new entries wait at the end of the list
    // while the index looks at them, and leave it again until the views were told.
    const qsizetype first = size();
    // Room for the batch at once, growing as push_back would, so that batch after batch costs
    // no more moves than one large one.
    if (m_entries.capacity() < m_entries.size() + entries.size())
        m_entries.reserve(std::max(m_entries.size() + entries.size(), m_entries.capacity() * 2));
    for (FileEntry &entry : entries) {
        m_entries.push_back(std::move(entry));
        if (m_index.insert(m_entries, size() - 1) >= 0)
            m_entries.pop_back();
    }
    if (size() == first)
        return 0;
    // The batch's own vector holds the new entries meanwhile: it has room for them.
    entries.clear();
    entries.insert(entries.end(), std::make_move_iterator(m_entries.begin() + first),
                   std::make_move_iterator(m_entries.end()));
    m_entries.resize(size_t(first));
    emit entriesAboutToBeAppended(first, first + qsizetype(entries.size()) - 1);
    m_entries.insert(m_entries.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    emit entriesAppended();
    setUnsaved(true);
    return qsizetype(entries.size());
}

bool FileList::update(qsizetype row, const FileEntry &entry)
{
    if (row < 0 || row >= size())
        return false;
    FileEntry &current = m_entries[size_t(row)];
    if (current == entry)
        return true;
    if (current.entryName != entry.entryName) {
        const QString oldFolded = foldedName(current.entryName);
        const QString newFolded = foldedName(entry.entryName);
        if (oldFolded != newFolded) {
            if (find(entry.entryName) >= 0)
                return false;
            m_index.remove(m_entries, row);
            current = entry;
            m_index.insert(m_entries, row);
        }
    }
    current = entry;
    emit entriesChanged(row, row);
    setUnsaved(true);
    return true;
}

void FileList::updateAll(const std::function<bool(FileEntry &)> &change)
{
    qsizetype first = -1;
    qsizetype last = -1;
    for (size_t row = 0; row < m_entries.size(); ++row) {
        FileEntry &entry = m_entries[row];
        const QString name = entry.entryName;
        if (!change(entry))
            continue;
        // Names are not changed in bulk; a change of letter case goes through update().
        entry.entryName = name;
        if (first < 0)
            first = qsizetype(row);
        last = qsizetype(row);
    }
    if (first < 0)
        return;
    emit entriesChanged(first, last);
    setUnsaved(true);
}

FileList::BulkEdit::~BulkEdit()
{
    if (m_first < 0)
        return;
    emit m_list.entriesChanged(m_first, m_last);
    m_list.setUnsaved(true);
}

bool FileList::BulkEdit::set(qsizetype row, FileEntry entry)
{
    FileEntry &current = m_list.m_entries[size_t(row)];
    if (current == entry)
        return false;
    Q_ASSERT(foldedName(current.entryName) == foldedName(entry.entryName));
    if (current.entryName != entry.entryName && foldedName(current.entryName) != foldedName(entry.entryName))
        entry.entryName = current.entryName;
    current = std::move(entry);
    if (m_first < 0 || row < m_first)
        m_first = row;
    m_last = std::max(m_last, row);
    return true;
}

void FileList::remove(qsizetype row)
{
    if (row < 0 || row >= size())
        return;
    emit entryAboutToBeRemoved(row);
    m_entries.erase(m_entries.begin() + row);
    m_indexValid = false;
    emit entryRemoved(row);
    setUnsaved(true);
}

qsizetype FileList::removeIf(const std::function<bool(const FileEntry &)> &predicate)
{
    if (std::none_of(m_entries.begin(), m_entries.end(), predicate))
        return 0;
    emit listAboutToBeReset();
    const auto newEnd = std::remove_if(m_entries.begin(), m_entries.end(), predicate);
    const qsizetype removed = qsizetype(m_entries.end() - newEnd);
    m_entries.erase(newEnd, m_entries.end());
    m_indexValid = false;
    emit listReset();
    setUnsaved(true);
    return removed;
}

qsizetype FileList::removeRows(const std::vector<bool> &flags)
{
    if (std::find(flags.begin(), flags.end(), true) == flags.end())
        return 0;
    emit listAboutToBeReset();
    std::vector<FileEntry> kept;
    kept.reserve(m_entries.size());
    for (size_t row = 0; row < m_entries.size(); ++row) {
        if (row >= flags.size() || !flags[row])
            kept.push_back(std::move(m_entries[row]));
    }
    const qsizetype removed = qsizetype(m_entries.size() - kept.size());
    m_entries = std::move(kept);
    m_indexValid = false;
    emit listReset();
    setUnsaved(true);
    return removed;
}

void FileList::sort(const std::function<bool(const FileEntry &, const FileEntry &)> &less)
{
    emit listAboutToBeReset();
    std::stable_sort(m_entries.begin(), m_entries.end(), less);
    m_indexValid = false;
    emit listReset();
}

} // namespace loftwing

namespace loftwing {

void FileList::reorder(const std::vector<qsizetype> &order)
{
    Q_ASSERT(order.size() == m_entries.size());
    emit listAboutToBeReset();
    std::vector<FileEntry> sorted;
    sorted.reserve(m_entries.size());
    for (const qsizetype row : order)
        sorted.push_back(std::move(m_entries[size_t(row)]));
    m_entries = std::move(sorted);
    m_indexValid = false;
    emit listReset();
}

} // namespace loftwing
