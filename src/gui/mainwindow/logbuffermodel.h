#pragma once

#include <QAbstractListModel>

namespace loftwing {

class LogBuffer;

// Presents the log buffer to a list view without copying it: the view asks for the line of
// each visible row, so a buffer of 100,000 lines scrolls as smoothly as one of ten.
class LogBufferModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit LogBufferModel(LogBuffer &buffer, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    LogBuffer &m_buffer;
    qsizetype m_rows = 0;
};

} // namespace loftwing
