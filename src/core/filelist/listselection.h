#pragma once

#include <QtGlobal>

#include <vector>

namespace loftwing {

// Which rows of the file list the user has selected. The window keeps the selection; the list
// operations read and change it through this interface.
class ListSelection
{
public:
    virtual ~ListSelection() = default;
    // Selected rows, ascending.
    virtual std::vector<qsizetype> selectedRows() const = 0;
    virtual void select(const std::vector<qsizetype> &rows) = 0;
    virtual void clear() = 0;

    // One flag per row of a list of the given size.
    std::vector<bool> flags(qsizetype rowCount) const
    {
        std::vector<bool> result(size_t(rowCount), false);
        for (const qsizetype row : selectedRows()) {
            if (row >= 0 && row < rowCount)
                result[size_t(row)] = true;
        }
        return result;
    }
};

// A selection of its own, for runs without a window.
class PlainSelection : public ListSelection
{
public:
    std::vector<qsizetype> selectedRows() const override { return m_rows; }
    void select(const std::vector<qsizetype> &rows) override { m_rows = rows; }
    void clear() override { m_rows.clear(); }

private:
    std::vector<qsizetype> m_rows;
};

} // namespace loftwing
