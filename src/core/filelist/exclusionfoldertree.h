#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace loftwing {

// The folders below a project's root folder as the exclusion editor shows them: one node per
// folder, the root folder as the single top node, children sorted by name ignoring case.
//
// A ticked node is excluded. Every descendant of a ticked node is excluded with it: it has no
// check box of its own and keeps its own tick untouched, so that unticking the ancestor brings
// back the state it had before.
class ExclusionFolderTree
{
public:
    static constexpr int kNoNode = -1;

    // An empty tree (no root folder given).
    ExclusionFolderTree() = default;
    // rootFolder and every entry of folders are full paths with a trailing "/"; folders are the
    // root's descendants in any order (a folder whose parent is not listed is left out). A node
    // is ticked when excludedFolders holds its path, compared ignoring case.
    ExclusionFolderTree(const QString &rootFolder, const QStringList &folders, const QStringList &excludedFolders);

    // Reads the folders below the root folder from the disk, with the file list's rules for
    // hidden folders and folder links. A missing root folder gives the top node alone.
    static ExclusionFolderTree read(const QString &rootFolder, const QStringList &excludedFolders);

    bool isEmpty() const { return m_nodes.empty(); }
    int size() const { return int(m_nodes.size()); }
    // The top node: 0, or kNoNode when the tree is empty.
    int topNode() const { return m_nodes.empty() ? kNoNode : 0; }

    int parent(int node) const { return m_nodes[size_t(node)].parent; }
    int childCount(int node) const { return int(m_nodes[size_t(node)].children.size()); }
    int child(int node, int position) const { return m_nodes[size_t(node)].children[size_t(position)]; }
    // The node's position among its parent's children (0 for the top node).
    int position(int node) const { return m_nodes[size_t(node)].position; }

    // The folder's name; for the top node, the root path.
    QString text(int node) const;
    const QString &name(int node) const { return m_nodes[size_t(node)].name; }
    // The full path with a trailing "/".
    const QString &path(int node) const { return m_nodes[size_t(node)].path; }

    bool isTicked(int node) const { return m_nodes[size_t(node)].ticked; }
    // False below a ticked ancestor.
    bool hasCheckBox(int node) const;
    // Ticked itself or below a ticked ancestor: shown red.
    bool isExcluded(int node) const { return isTicked(node) || !hasCheckBox(node); }

    void setTicked(int node, bool ticked);
    // Ticks or unticks every node except the top one whose name equals name ignoring case.
    // Returns the nodes it changed.
    std::vector<int> setTickedByName(const QString &name, bool ticked);

    // The names of all nodes except the top one, sorted ignoring case, each once.
    QStringList folderNames() const;
    // The folder exclusion list the tree stands for, in tree order: the root path alone when the
    // top node is ticked, else every ticked node that has a check box (its descendants are
    // excluded with it and are not listed).
    QStringList excludedFolders() const;

private:
    struct Node
    {
        QString name;
        QString path;
        int parent = kNoNode;
        int position = 0;
        std::vector<int> children;
        bool ticked = false;
    };

    void sortChildren(int node);
    void collectExcluded(int node, QStringList &folders) const;

    std::vector<Node> m_nodes;
};

} // namespace loftwing
