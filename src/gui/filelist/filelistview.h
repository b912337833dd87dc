#pragma once

#include "core/filelist/liststream.h"

#include <QTreeView>

namespace loftwing {

class FileList;
class FileListModel;

// The file list table of the main window ("dateien"): whole rows selected, many at a time, a
// picture of the state before each name, the marker and sent columns hidden.
class FileListView : public QTreeView
{
    Q_OBJECT
public:
    FileListView(FileList &list, QWidget *parent = nullptr);

    FileListModel *fileListModel() const { return m_model; }

    // Sets the columns up as a loaded list shows them: the stored widths of the status and size
    // columns, fixed widths for the two time columns, the name column taking the rest.
    void applyColumnLayout(const liststream::ColumnWidths &widths);
    // The widths of the status and size columns as the user left them.
    liststream::ColumnWidths columnWidths() const;

signals:
    void columnWidthsChanged();

private:
    void keepWithinLimits(int section, int newSize);

    FileListModel *m_model = nullptr;
    int m_timeColumnWidth = 0;
};

} // namespace loftwing
