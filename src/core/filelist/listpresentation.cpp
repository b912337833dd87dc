/*
 * Keeps the list's header in step with its changes: each setter stores its part of the header and
 * emits headerChanged. announceTotals rebuilds the right caption from the list's entry count and
 * byte total.
 */
#include "core/filelist/listpresentation.h"

#include "core/filelist/filelist.h"
#include "core/filelist/totalstexts.h"

namespace loftwing {

ListPresentation::ListPresentation(FileList &list, QObject *parent) : QObject(parent), m_list(list)
{
}

void ListPresentation::setCaption(const QString &caption, bool warning)
{
    m_header.caption = caption;
    m_header.warning = warning;
    emit headerChanged();
}

void ListPresentation::setRightCaption(const QString &text)
{
    m_header.rightCaption = text;
    emit headerChanged();
}

void ListPresentation::announceTotals()
{
    // setRightCaption emits headerChanged here, so header listeners see the new caption before
    // totalsChanged follows.
    setRightCaption(totalstexts::headerCaption(m_list.size(), m_list.totals.listBytes));
    emit totalsChanged();
}

} // namespace loftwing
