#pragma once

#include "core/filelist/fileentry.h"
#include "core/filelist/listupdatecontext.h"

#include <QString>

#include <vector>

namespace loftwing {

class ChangeCheck;
class ExclusionRules;
class LogSink;
class Messages;
struct DirectoryEntry;

// Adds every file below the project's root folder that the list does not hold yet and the
// exclusion rules do not leave out; corrects the letter case of entries whose files were
// renamed only in letter case. Also rebuilds the list from scratch.
class NewFileSearch
{
public:
    NewFileSearch(const ListUpdateContext &context, LogSink &log, Messages &messages, ChangeCheck &check);

    // The search. With refresh set, the status refresh follows.
    void searchNewFiles(bool refresh);
    // Throws the list away (after asking) and builds it anew; nothing happens while the list is
    // not shown.
    void rebuildList();

    // Counters of the last walk: folders visited (the root counts) and files seen.
    int foldersVisited() const { return m_folders; }
    int filesSeen() const { return m_files; }

private:
    enum class Mode { AddNew, AddAll };
    void walk(Mode mode, const ExclusionRules &rules);
    // entryPrefix: the beginning of the entry names in that folder ("..\bilder\").
    void fileFound(Mode mode, const ExclusionRules &rules, const QString &folder, const QString &entryPrefix,
                   const DirectoryEntry &file);
    void flushPending();

    ListUpdateContext m_context;
    LogSink &m_log;
    Messages &m_messages;
    ChangeCheck &m_check;
    std::vector<FileEntry> m_pending;
    int m_folders = 0;
    int m_files = 0;
};

} // namespace loftwing
