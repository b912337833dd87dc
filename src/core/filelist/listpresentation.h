#pragma once

#include "core/filelist/listheader.h"
#include "core/filelist/listselection.h"
#include "core/filelist/listsorting.h"

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

namespace loftwing {

class FileList;

// How the file list is shown: its sort state, the rows the user selected and the header over
// it. The list operations change these and announce it; the window follows the signals. Holds
// no entries itself: the list it shows is the FileList it was made with.
class ListPresentation : public QObject
{
    Q_OBJECT
public:
    explicit ListPresentation(FileList &list, QObject *parent = nullptr);

    // The rows the user selected; the window puts its own selection here.
    ListSelection &selection() { return *m_selection; }
    // Null returns to a selection of its own (for runs without a window).
    void setSelection(ListSelection *selection) { m_selection = selection ? selection : &m_plainSelection; }

    ListSortState &sortState() { return m_sortState; }
    const ListSortState &sortState() const { return m_sortState; }

    const ListHeader &header() const { return m_header; }
    void setCaption(const QString &caption, bool warning = false);
    void setRightCaption(const QString &text);

    // The list totals changed: the header's right caption is rebuilt, the status bar shows them
    // again.
    void announceTotals();

    // Whether the list is on screen at all (the main window shows the FTP client instead);
    // some commands of the list do nothing while it is not. Shown when no check is set.
    void setShownCheck(std::function<bool()> check) { m_shownCheck = std::move(check); }
    bool isShown() const { return !m_shownCheck || m_shownCheck(); }

signals:
    void headerChanged();
    void totalsChanged();
    // The first entry should be scrolled into view (after the list was sorted).
    void scrollToTopRequested();
    // The sort column or direction changed; the column headers show it again.
    void sortStateChanged();

private:
    FileList &m_list;
    PlainSelection m_plainSelection;
    ListSelection *m_selection = &m_plainSelection;
    ListSortState m_sortState;
    ListHeader m_header;
    std::function<bool()> m_shownCheck;
};

} // namespace loftwing
