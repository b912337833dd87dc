/*
 * Presents an ExclusionFolderTree as a one-column Qt item model whose single top-level row is the
 * tree's top node. Every index stores its tree node number as internal id, so indexOf and nodeOf
 * convert between the two, and index, parent and rowCount ask the tree for the structure. Tick
 * changes go to the tree first; announceSubtree then emits dataChanged for the check-state and
 * colour roles of the changed node and everything below it. setTree swaps the whole tree inside a
 * model reset.
 */
#include "gui/filelist/exclusiontreemodel.h"

#include <QApplication>
#include <QBrush>
#include <QStyle>

#include <vector>

namespace loftwing {

namespace {

// Chosen in data() by isExcluded: red for excluded nodes, green for all others.
const QColor kExcludedColour = QColor(0xff, 0x00, 0x00);
const QColor kIncludedColour = QColor(0x00, 0x80, 0x00);

} // namespace

ExclusionTreeModel::ExclusionTreeModel(QObject *parent)
    : QAbstractItemModel(parent), m_folderIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon))
{
}

void ExclusionTreeModel::setTree(ExclusionFolderTree tree)
{
    // The reset makes views drop every index built from the old tree, whose node numbers mean
    // nothing in the new one.
    beginResetModel();
    m_tree = std::move(tree);
    endResetModel();
}

QModelIndex ExclusionTreeModel::indexOf(int node) const
{
    // kNoNode becomes the invisible root, so parent() of the top node returns an invalid index.
    if (node == ExclusionFolderTree::kNoNode)
        return {};
    // The row is the node's position among its siblings. The node number rides along as internal
    // id for nodeOf to read back.
    return createIndex(m_tree.position(node), 0, quintptr(node));
}

int ExclusionTreeModel::nodeOf(const QModelIndex &index) const
{
    // An invalid index (the root) maps back to kNoNode, mirroring indexOf.
    return index.isValid() ? int(index.internalId()) : ExclusionFolderTree::kNoNode;
}

void ExclusionTreeModel::setTicked(int node, bool ticked)
{
    // An unchanged tick emits nothing, so no subtree-wide repaint happens.
    if (m_tree.isTicked(node) == ticked)
        return;
    m_tree.setTicked(node, ticked);
    announceSubtree(node);
}

void ExclusionTreeModel::setTickedByName(const QString &name, bool ticked)
{
    // Each node the tree returns gets its own subtree announced.
    for (const int node : m_tree.setTickedByName(name, ticked))
        announceSubtree(node);
}

void ExclusionTreeModel::announceSubtree(int node)
{
    const QList<int> roles{Qt::CheckStateRole, Qt::ForegroundRole};
    const QModelIndex index = indexOf(node);
    emit dataChanged(index, index, roles);
    // The explicit stack walks the subtree depth-first without recursion.
    std::vector<int> pending{node};
    while (!pending.empty()) {
        const int current = pending.back();
        pending.pop_back();
        const int count = m_tree.childCount(current);
        if (count == 0)
            continue;
        // A parent's children are consecutive rows, so one signal covers them all. For example, a
        // node with three children emits rows 0 to 2.
        emit dataChanged(indexOf(m_tree.child(current, 0)), indexOf(m_tree.child(current, count - 1)), roles);
        for (int i = 0; i < count; ++i)
            pending.push_back(m_tree.child(current, i));
    }
}

QModelIndex ExclusionTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 exists, and negative rows are rejected.
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 && !m_tree.isEmpty() ? indexOf(m_tree.topNode()) : QModelIndex();
    const int node = nodeOf(parent);
    // Rows past the last child give an invalid index instead of asking the tree for a missing
    // child.
    if (row >= m_tree.childCount(node))
        return {};
    return indexOf(m_tree.child(node, row));
}

QModelIndex ExclusionTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOf(m_tree.parent(nodeOf(child)));
}

int ExclusionTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_tree.isEmpty() ? 0 : 1;
    // Only column-0 items have children.
    if (parent.column() != 0)
        return 0;
    return m_tree.childCount(nodeOf(parent));
}

int ExclusionTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ExclusionTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return m_tree.text(node);
    case Qt::ToolTipRole:
        return m_tree.path(node);
    case Qt::DecorationRole:
        return m_folderIcon;
    case Qt::ForegroundRole:
        // The colour follows isExcluded, not the tick itself.
        return QBrush(m_tree.isExcluded(node) ? kExcludedColour : kIncludedColour);
    case Qt::CheckStateRole:
        // With no check-state value, the view draws no box for this node.
        if (!m_tree.hasCheckBox(node))
            return {};
        return m_tree.isTicked(node) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool ExclusionTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only check-state edits on nodes that have a box are accepted. Returning false tells the view
    // nothing was changed.
    if (!index.isValid() || role != Qt::CheckStateRole || !m_tree.hasCheckBox(nodeOf(index)))
        return false;
    // Any state other than Checked, including PartiallyChecked, unticks the node.
    setTicked(nodeOf(index), static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked);
    return true;
}

Qt::ItemFlags ExclusionTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The checkable flag matches the box shown by data().
    if (m_tree.hasCheckBox(nodeOf(index)))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

} // namespace loftwing
