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
    // Compares every entry with its local file. Returns false when it was stopped.
    bool checkForChanges();
    // Sorts the entries with work first (by state, highest first).
    void sortWorkFirst();
    // Search, then check. With ask set, the user is asked whether to upload now; the answer is
    // true when the upload should start.
    bool updateFileList(NewFileSearch &search, bool ask);

private:
    ListUpdateContext m_context;
    Messages &m_messages;
};

} // namespace loftwing
