#pragma once

#include "core/filelist/entrynameindex.h"
#include "core/filelist/fileentry.h"

#include <QObject>

#include <functional>
#include <vector>

namespace loftwing {

// The totals of a list: what the next upload sends and deletes.
struct ListTotals
{
    qint64 bytesToSend = 0;
    qint64 filesToSend = 0;
    qint32 filesToDelete = 0;
    qint64 listBytes = 0;
};

// The file list of the loaded project: entries in the order shown and stored. Names are unique
// ignoring letter case, and finding an entry by name takes constant time.
//
// Any change to an entry's name, texts or state, any insertion, removal and any reordering
// marks the list as having unsaved changes; loading and saving clear the mark.
class FileList : public QObject
{
    Q_OBJECT
public:
    explicit FileList(QObject *parent = nullptr);

    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const FileEntry &at(qsizetype row) const { return m_entries[size_t(row)]; }
    const std::vector<FileEntry> &entries() const { return m_entries; }

    // The row of the entry with that name ignoring case; -1 when there is none.
    qsizetype find(const QString &name) const;

    // Replaces the whole list (after loading); clears the unsaved mark. Callers drop the bytes
    // the entries were read from before, so that a large list's reset can give them back to the
    // system.
    void reset(std::vector<FileEntry> entries);
    void clear();
    // Appends an entry; false (and nothing changes) when the name exists ignoring case.
    bool append(FileEntry entry);
    // Appends many entries in one step, leaving out names that exist; returns how many.
    qsizetype appendAll(std::vector<FileEntry> entries);
    // Changes one entry. The name may change only to one no other entry has ignoring case.
    bool update(qsizetype row, const FileEntry &entry);
    // Changes many entries in one step; the function returns true for entries it changed.
    void updateAll(const std::function<bool(FileEntry &)> &change);
    void remove(qsizetype row);
    // Removes every entry for which the predicate holds; returns how many.
    qsizetype removeIf(const std::function<bool(const FileEntry &)> &predicate);
    // Removes the rows whose flag is set (one flag per row); returns how many.
    qsizetype removeRows(const std::vector<bool> &flags);
    // Reorders the entries by a strict weak ordering (stable).
    void sort(const std::function<bool(const FileEntry &, const FileEntry &)> &less);
    // Reorders the entries: the new row i holds the entry of the old row order[i].
    void reorder(const std::vector<qsizetype> &order);

    // Direct access to the entries for a loop over the whole list (search, check, hand edits).
    // The list announces the changes once, when the edit ends. A name may change only in its
    // letter case.
    class BulkEdit
    {
    public:
        explicit BulkEdit(FileList &list) : m_list(list) {}
        ~BulkEdit();
        BulkEdit(const BulkEdit &) = delete;
        BulkEdit &operator=(const BulkEdit &) = delete;

        qsizetype size() const { return m_list.size(); }
        const FileEntry &at(qsizetype row) const { return m_list.at(row); }
        // Replaces the entry; returns true when it differed.
        bool set(qsizetype row, FileEntry entry);

    private:
        FileList &m_list;
        qsizetype m_first = -1;
        qsizetype m_last = -1;
    };

    bool hasUnsavedChanges() const { return m_unsavedChanges; }
    void markSaved();
    // Marks the list as changed without changing it (a sort the user asked for counts).
    void markChanged();

    ListTotals totals;

signals:
    void unsavedChangesChanged(bool unsaved);
    // Rows first..last changed their content.
    void entriesChanged(qsizetype first, qsizetype last);
    // Rows first..last are about to be appended, and have been.
    void entriesAboutToBeAppended(qsizetype first, qsizetype last);
    void entriesAppended();
    void entryAboutToBeRemoved(qsizetype row);
    void entryRemoved(qsizetype row);
    // Everything may change (load, sort, bulk removal), and has.
    void listAboutToBeReset();
    void listReset();

private:
    static QString foldedName(const QString &name);
    void rebuildIndex() const;
    void setUnsaved(bool unsaved);

    std::vector<FileEntry> m_entries;
    // Rebuilt lazily after rows moved.
    mutable EntryNameIndex m_index;
    mutable bool m_indexValid = true;
    bool m_unsavedChanges = false;
};

} // namespace loftwing
