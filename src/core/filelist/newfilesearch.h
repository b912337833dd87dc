#pragma once

#include "core/filelist/fileentry.h"

#include <QString>

#include <vector>

namespace loftwing {

class ChangeCheck;
class ExclusionRules;
class Messages;
class Workspace;
struct DirectoryEntry;

// Adds every file below the project's root folder that the list does not hold yet and the
// exclusion rules do not leave out; corrects the letter case of entries whose files were
// renamed only in letter case. Also rebuilds the list from scratch.
class NewFileSearch
{
public:
    NewFileSearch(Workspace &workspace, Messages &messages, ChangeCheck &check);

    // The search. With refresh set, the status refresh follows.
    void searchNewFiles(bool refresh);
    // Throws the list away (after asking) and builds it anew.
    void rebuildList();

    // Counters of the last walk: folders visited (the root counts) and files seen.
    int foldersVisited() const { return m_folders; }
    int filesSeen() const { return m_files; }

private:
    enum class Mode { AddNew, AddAll };
    void walk(Mode mode, const ExclusionRules &rules);
    void fileFound(Mode mode, const ExclusionRules &rules, const QString &folder, const DirectoryEntry &file);
    void flushPending();

    Workspace &m_workspace;
    Messages &m_messages;
    ChangeCheck &m_check;
    std::vector<FileEntry> m_pending;
    int m_folders = 0;
    int m_files = 0;
};

} // namespace loftwing
