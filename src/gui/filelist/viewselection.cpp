#include "gui/filelist/viewselection.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

namespace loftwing {

ViewSelection::ViewSelection(QAbstractItemView &view) : m_view(view)
{
}

std::vector<qsizetype> ViewSelection::selectedRows() const
{
    std::vector<qsizetype> rows;
    const QItemSelectionModel *model = m_view.selectionModel();
    if (!model)
        return rows;
    // A row selected column by column shows up in several ranges; each row counts once.
    for (const QItemSelectionRange &range : model->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

qsizetype ViewSelection::count() const
{
    return qsizetype(selectedRows().size());
}

bool ViewSelection::isEmpty() const
{
    const QItemSelectionModel *model = m_view.selectionModel();
    return !model || !model->hasSelection();
}

void ViewSelection::select(const std::vector<qsizetype> &rows)
{
    QItemSelectionModel *selectionModel = m_view.selectionModel();
    const QAbstractItemModel *model = m_view.model();
    if (!selectionModel || !model)
        return;
    std::vector<qsizetype> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    const int rowCount = model->rowCount();
    const int lastColumn = model->columnCount() - 1;
    QItemSelection selection;
    for (size_t i = 0; i < sorted.size();) {
        qsizetype first = sorted[i];
        qsizetype last = first;
        while (++i < sorted.size() && sorted[i] == last + 1)
            ++last;
        first = std::max<qsizetype>(first, 0);
        last = std::min<qsizetype>(last, rowCount - 1);
        if (first <= last)
            selection.append(QItemSelectionRange(model->index(int(first), 0), model->index(int(last), lastColumn)));
    }
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
}

void ViewSelection::clear()
{
    if (QItemSelectionModel *model = m_view.selectionModel())
        model->clearSelection();
}

} // namespace loftwing
