#pragma once

#include "core/filelist/listupdatecontext.h"

namespace loftwing {

class Messages;
class NewFileSearch;

// Decides for every entry what the next upload has to do: the status refresh recomputes states
// and totals from the stored texts; the change check compares every entry with its local file;
// the list update runs the new-file search and the change check and offers the upload.
class ChangeCheck
{
public:
    ChangeCheck(const ListUpdateContext &context, Messages &messages);

    // The status refresh: states 0 whose modification text differs from the sent text become 3;
    // status texts and totals are recomputed; entries with work are sorted first.
    void refreshStates();
    // Compares every entry with its local file. An up-to-date entry is changed when its file's
    // content differs from what was sent; a file with a new time but the content sent takes the
    // new time as its sent time (see SentContentTracker). Returns false when it was stopped.
    bool checkForChanges();
    // Whether a check of this object changed what is stored with the list: the state of an
    // entry, the time of a file whose content stayed as sent, or a content digest.
    bool needsSaving() const { return m_needsSaving; }
    // Entries marked as deleted locally or for deletion on the server whose local file exists
    // again leave that state: unchanged since it was sent they are up to date, else changed (and
    // sent). Nothing is deleted on the server while its local file exists. Returns how many came
    // back; states and totals are refreshed when any did.
    qsizetype restoreReturnedFiles();
    // The header no longer warns that the list was not brought up to date since it was loaded.
    void showListIsCurrent();
    // Sorts the entries with work first (by state, highest first).
    void sortWorkFirst();
    // Search, then check. With ask set, the user is asked whether to upload now; the answer is
    // true when the upload should start.
    bool updateFileList(NewFileSearch &search, bool ask);

private:
    ListUpdateContext m_context;
    Messages &m_messages;
    bool m_needsSaving = false;
};

} // namespace loftwing
