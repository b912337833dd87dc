#pragma once

#include "core/filelist/exclusionfoldertree.h"

#include <QAbstractItemModel>
#include <QIcon>

namespace loftwing {

// Shows an ExclusionFolderTree in a tree view: a check box on every node that has one, excluded
// folders in red, the others in green, the same folder picture on every node. Ticking a node
// redraws it and its descendants, which lose or regain their check boxes.
class ExclusionTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ExclusionTreeModel(QObject *parent = nullptr);

    const ExclusionFolderTree &tree() const { return m_tree; }
    void setTree(ExclusionFolderTree tree);

    QModelIndex indexOf(int node) const;
    int nodeOf(const QModelIndex &index) const;
    QModelIndex topIndex() const { return indexOf(m_tree.topNode()); }

    void setTicked(int node, bool ticked);
    // Ticks or unticks every folder of that name (ignoring case).
    void setTickedByName(const QString &name, bool ticked);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // The node and everything below it show their check boxes and colours again.
    void announceSubtree(int node);

    ExclusionFolderTree m_tree;
    QIcon m_folderIcon;
};

} // namespace loftwing
