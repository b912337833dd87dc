#pragma once

#include "core/filelist/listselection.h"

class QAbstractItemView;

namespace loftwing {

// The selection of a list view as the list operations see it: whole rows. Reading walks the
// selection's ranges and selecting builds one range per run of adjacent rows, so that selecting
// or reading many thousand rows stays cheap.
class ViewSelection : public ListSelection
{
public:
    explicit ViewSelection(QAbstractItemView &view);

    std::vector<qsizetype> selectedRows() const override;
    void select(const std::vector<qsizetype> &rows) override;
    void clear() override;

    // How many rows are selected.
    qsizetype count() const;
    bool isEmpty() const;

private:
    QAbstractItemView &m_view;
};

} // namespace loftwing
