#pragma once

#include "core/filelist/folderlisting.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace loftwing {

// Finds files whose name differs from their entry only in letter case. The folders of the walk
// below the root are collected by their entry form ("..\bilder\") and its folded form, each
// subfolder of the root with everything below it only when an entry below a folder of that
// name (ignoring case) is looked for: the answers are those of one walk of the whole tree, which
// a check that finds every file as spelled never needs. A folder's files are listed only when an
// entry in it is not found as spelled.
class LetterCaseResolver
{
public:
    explicit LetterCaseResolver(const QString &rootFolder);

    // The entry name as the file system spells it, when the entry is not found as spelled but
    // a file differing only in letter case is; empty otherwise. Files directly in the root
    // folder are not looked for.
    QString respelled(const QString &entryName);

private:
    // Walks the subfolders of the root whose folded names are firstFolded (all of them when
    // empty), in the order of the walk, unless done before.
    void walkBelow(const QString &firstFolded);
    void collect(const FolderToRead &start);
    const QHash<QString, QString> &filesOf(const QString &folderEntryForm);

    QString m_root;
    WalkOptions m_options;
    // The root's subfolders in the walk's order; their folded names beside them.
    std::vector<FolderToRead> m_topFolders;
    std::vector<QString> m_topFolded;
    QSet<QString> m_walked;
    // A name with a backslash would spell an entry form across two folders: then the whole
    // tree is walked at once, as one walk would.
    bool m_walkAll = false;
    QHash<QString, QString> m_folders;
    QHash<QString, QHash<QString, QString>> m_files;
};

} // namespace loftwing
