#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace loftwing {

// The lines of the connection test log, one row each, under the column caption
// "Protokoll - Verbinden, Anmelden, Syst".
class ConnectionTestLogModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void append(const QString &line);
    void clear();
    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
};

} // namespace loftwing
