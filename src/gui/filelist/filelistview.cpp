#include "gui/filelist/filelistview.h"

#include "gui/filelist/filelistmodel.h"

#include <QHeaderView>

#include <algorithm>

namespace loftwing {

namespace {
constexpr int kNameMinimum = 90;
constexpr int kStatusMinimum = 90;
constexpr int kStatusMaximum = 260;
} // namespace

FileListView::FileListView(FileList &list, QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("dateien"));
    m_model = new FileListModel(list, this);
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setSortingEnabled(false);
    setTextElideMode(Qt::ElideMiddle);

    // The width of a timestamp in this font, with room for the cell margins.
    m_timeColumnWidth = fontMetrics().horizontalAdvance(QStringLiteral("12.12.2002-18:43:55")) + 12;
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setMinimumSectionSize(0);
    connect(header(), &QHeaderView::sectionResized, this,
            [this](int section, int, int newSize) { keepWithinLimits(section, newSize); });
    applyColumnLayout({});
}

void FileListView::applyColumnLayout(const liststream::ColumnWidths &widths)
{
    QHeaderView *columns = header();
    columns->setSectionResizeMode(FileListModel::Name, QHeaderView::Stretch);
    for (const int section : {FileListModel::Status, FileListModel::Size})
        columns->setSectionResizeMode(section, QHeaderView::Interactive);
    for (const int section : {FileListModel::Modified, FileListModel::Transfer})
        columns->setSectionResizeMode(section, QHeaderView::Fixed);
    setColumnHidden(FileListModel::Marker, true);
    setColumnHidden(FileListModel::Sent, true);
    setColumnWidth(FileListModel::Status, std::clamp(widths.status, kStatusMinimum, kStatusMaximum));
    setColumnWidth(FileListModel::Size, std::max(widths.size, 40));
    setColumnWidth(FileListModel::Modified, m_timeColumnWidth);
    setColumnWidth(FileListModel::Transfer, m_timeColumnWidth);
}

liststream::ColumnWidths FileListView::columnWidths() const
{
    return {columnWidth(FileListModel::Status), columnWidth(FileListModel::Size)};
}

void FileListView::keepWithinLimits(int section, int newSize)
{
    if (section == FileListModel::Status) {
        const int allowed = std::clamp(newSize, kStatusMinimum, kStatusMaximum);
        if (allowed != newSize) {
            setColumnWidth(section, allowed);
            return;
        }
    } else if (section == FileListModel::Name && newSize < kNameMinimum && newSize > 0) {
        setColumnWidth(section, kNameMinimum);
        return;
    }
    if (section == FileListModel::Status || section == FileListModel::Size)
        emit columnWidthsChanged();
}

} // namespace loftwing
