/*
 * Builds and edits the exclusion editor's folder tree: nodes live in one vector indexed by int,
 * each holding its parent, sorted child indices and its position among siblings, with node 0 as
 * the root. The constructor links listed folder paths to their parents by path lookup, and read
 * supplies those paths by walking the disk for folders only. excludedFolders turns the ticks back
 * into a folder list by stopping at the first ticked node on each branch. Ticks are matched
 * against the given exclusions after case folding.
 */
#include "core/filelist/exclusionfoldertree.h"

#include "core/filelist/filewalker.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace loftwing {

namespace {

// Case-insensitive order with the exact comparison as tie-break gives names differing only by case
// a fixed order: "Docs" sorts before "docs" because 'D' is below 'd'.
bool lessIgnoringCase(const QString &left, const QString &right)
{
    const int folded = left.compare(right, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : left < right;
}

// The parent of a folder path with a trailing "/", also with a trailing "/".
QString parentPath(const QString &path)
{
    // Searching backwards from the second-last character skips the path's own trailing slash: for
    // "/site/a/b/" the slash found is the one after "a", giving "/site/a/"; a path with no earlier
    // slash yields an empty string.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), -2);
    return slash < 0 ? QString() : path.left(slash + 1);
}

} // namespace

ExclusionFolderTree::ExclusionFolderTree(const QString &rootFolder, const QStringList &folders,
                                         const QStringList &excludedFolders)
{
    // Without a root folder the tree stays empty and topNode() is kNoNode.
    if (rootFolder.isEmpty())
        return;
    QSet<QString> excluded;
    for (const QString &folder : excludedFolders)
        excluded.insert(folder.toCaseFolded());

    // The root path serves as the top node's name as well as its path; it can be ticked like any
    // other node.
    m_nodes.push_back({rootFolder, rootFolder, kNoNode, 0, {}, excluded.contains(rootFolder.toCaseFolded())});
    QHash<QString, int> nodeOfPath{{rootFolder, 0}};

    // Parents are shorter than their children: taken in order of length, every parent that is
    // listed has its node before its children need it.
    QStringList ordered = folders;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QString &left, const QString &right) { return left.size() < right.size(); });
    for (const QString &path : std::as_const(ordered)) {
        // Duplicates and paths without the trailing slash are dropped, and so is any folder whose
        // parent was not added, which leaves out its whole subtree because its children find no
        // parent either.
        if (nodeOfPath.contains(path) || !path.endsWith(QLatin1Char('/')))
            continue;
        const auto parent = nodeOfPath.constFind(parentPath(path));
        if (parent == nodeOfPath.cend())
            continue;
        const int node = int(m_nodes.size());
        // The name is the last path segment without its slash: "/site/a/b/" under "/site/a/" gives
        // "b".
        const QString name = path.mid(parentPath(path).size()).chopped(1);
        m_nodes.push_back({name, path, parent.value(), 0, {}, excluded.contains(path.toCaseFolded())});
        m_nodes[size_t(parent.value())].children.push_back(node);
        nodeOfPath.insert(path, node);
    }
    // Children are sorted only once all nodes exist, which also sets each child's position; the
    // top node keeps position 0.
    for (int node = 0; node < size(); ++node)
        sortChildren(node);
}

ExclusionFolderTree ExclusionFolderTree::read(const QString &rootFolder, const QStringList &excludedFolders)
{
    QStringList folders;
    if (!rootFolder.isEmpty()) {
        // Only folders are collected; onFile gets an empty callback so files are ignored.
        FileWalker finder;
        finder.recursive = true;
        finder.foldersOnly = true;
        finder.onFolder = [&folders](const QString &folder) { folders.append(folder); };
        finder.onFile = [](const QString &, const DirectoryEntry &) {};
        finder.walkNotMatching(rootFolder);
    }
    return ExclusionFolderTree(rootFolder, folders, excludedFolders);
}

void ExclusionFolderTree::sortChildren(int node)
{
    std::vector<int> &children = m_nodes[size_t(node)].children;
    std::sort(children.begin(), children.end(),
              [this](int left, int right) { return lessIgnoringCase(name(left), name(right)); });
    for (size_t i = 0; i < children.size(); ++i)
        m_nodes[size_t(children[i])].position = int(i);
}

QString ExclusionFolderTree::text(int node) const
{
    return node == topNode() ? path(node) : name(node);
}

bool ExclusionFolderTree::hasCheckBox(int node) const
{
    // Walks up to the top node: one ticked ancestor at any height hides the box, so the cost grows
    // with depth.
    for (int ancestor = parent(node); ancestor != kNoNode; ancestor = parent(ancestor)) {
        if (isTicked(ancestor))
            return false;
    }
    return true;
}

void ExclusionFolderTree::setTicked(int node, bool ticked)
{
    m_nodes[size_t(node)].ticked = ticked;
}

std::vector<int> ExclusionFolderTree::setTickedByName(const QString &folderName, bool ticked)
{
    std::vector<int> changed;
    // Starting at 1 keeps the top node out, since its name is the root path; nodes already in the
    // wanted state are not returned, so callers can refresh only the changed ones.
    for (int node = 1; node < size(); ++node) {
        if (name(node).compare(folderName, Qt::CaseInsensitive) == 0 && isTicked(node) != ticked) {
            setTicked(node, ticked);
            changed.push_back(node);
        }
    }
    return changed;
}

QStringList ExclusionFolderTree::folderNames() const
{
    QStringList names;
    for (int node = 1; node < size(); ++node)
        names.append(name(node));
    // The stable sort keeps names equal ignoring case in node order, so unique keeps the spelling
    // of the first such node.
    std::stable_sort(names.begin(), names.end(), [](const QString &left, const QString &right) {
        return left.compare(right, Qt::CaseInsensitive) < 0;
    });
    names.erase(std::unique(names.begin(), names.end(),
                            [](const QString &left, const QString &right) {
                                return left.compare(right, Qt::CaseInsensitive) == 0;
                            }),
                names.end());
    return names;
}

QStringList ExclusionFolderTree::excludedFolders() const
{
    QStringList folders;
    // An empty tree has no top node, so it yields an empty list.
    if (!isEmpty())
        collectExcluded(topNode(), folders);
    return folders;
}

void ExclusionFolderTree::collectExcluded(int node, QStringList &folders) const
{
    // Iterative, depth first in tree order: deep sites must not exhaust the stack.
    std::vector<int> pending{node};
    // A ticked node is listed and its subtree skipped; otherwise its children are pushed in
    // reverse so the first child is popped next, giving the order a recursive pre-order walk
    // would.
    while (!pending.empty()) {
        const int current = pending.back();
        pending.pop_back();
        if (isTicked(current)) {
            folders.append(path(current));
            continue;
        }
        const std::vector<int> &children = m_nodes[size_t(current)].children;
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

} // namespace loftwing
