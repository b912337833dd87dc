#include "gui/mainwindow/logbuffermodel.h"

#include "core/base/logbuffer.h"

namespace loftwing {

LogBufferModel::LogBufferModel(LogBuffer &buffer, QObject *parent)
    : QAbstractListModel(parent), m_buffer(buffer), m_rows(buffer.count())
{
    connect(&buffer, &LogBuffer::linesAppended, this, [this](qsizetype, qsizetype last) {
        if (last < m_rows)
            return;
        beginInsertRows({}, int(m_rows), int(last));
        m_rows = last + 1;
        endInsertRows();
    });
    connect(&buffer, &LogBuffer::cleared, this, [this] {
        beginResetModel();
        m_rows = 0;
        endResetModel();
    });
}

int LogBufferModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows);
}

QVariant LogBufferModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return m_buffer.line(index.row());
}

} // namespace loftwing
