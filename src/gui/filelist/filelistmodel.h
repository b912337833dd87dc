#pragma once

#include <QAbstractTableModel>

namespace loftwing {

class FileList;

// Shows the file list in the table of the main window: the name with the state's picture, then
// the six texts of each entry. The model holds nothing itself; it follows the list's changes.
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Name = 0, Status, Marker, Size, Modified, Sent, Transfer, ColumnCount };

    explicit FileListModel(FileList &list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    FileList &m_list;
};

} // namespace loftwing
