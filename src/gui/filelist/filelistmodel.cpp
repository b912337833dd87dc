#include "gui/filelist/filelistmodel.h"

#include "core/filelist/filelist.h"
#include "gui/filelist/stateicons.h"

namespace loftwing {

FileListModel::FileListModel(FileList &list, QObject *parent) : QAbstractTableModel(parent), m_list(list)
{
    connect(&list, &FileList::listAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&list, &FileList::listReset, this, [this] { endResetModel(); });
    connect(&list, &FileList::entriesAboutToBeAppended, this,
            [this](qsizetype first, qsizetype last) { beginInsertRows({}, int(first), int(last)); });
    connect(&list, &FileList::entriesAppended, this, [this] { endInsertRows(); });
    connect(&list, &FileList::entryAboutToBeRemoved, this,
            [this](qsizetype row) { beginRemoveRows({}, int(row), int(row)); });
    connect(&list, &FileList::entryRemoved, this, [this] { endRemoveRows(); });
    connect(&list, &FileList::entriesChanged, this, [this](qsizetype first, qsizetype last) {
        emit dataChanged(index(int(first), 0), index(int(last), ColumnCount - 1));
    });
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_list.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_list.size())
        return {};
    const FileEntry &entry = m_list.at(index.row());
    if (role == Qt::DecorationRole && index.column() == Name)
        return stateIcon(entry.state);
    if (role == Qt::TextAlignmentRole && index.column() == Size)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Name: return entry.entryName;
    case Status: return entry.statusText;
    case Marker: return entry.markerText;
    case Size: return entry.sizeText;
    case Modified: return entry.modifiedText;
    case Sent: return entry.sentText;
    case Transfer: return entry.transferText;
    default: return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name: return QStringLiteral("Name");
    case Status: return QStringLiteral("Status");
    case Size: return QStringLiteral(" Größe ");
    case Modified: return QStringLiteral("Geändert am");
    case Transfer: return QStringLiteral("Transfer");
    default: return QString();
    }
}

} // namespace loftwing
