/*
 * Keeps the editor's name list sorted ignoring case and free of duplicates that differ only by
 * case: every name, from the constructor or typed input, goes through add, which finds its sorted
 * place by binary search.
 */
#include "core/filelist/exclusionnamelist.h"

#include "core/base/commatext.h"

#include <algorithm>

namespace loftwing {

ExclusionNameList::ExclusionNameList(const QStringList &names)
{
    for (const QString &name : names)
        add(name);
}

void ExclusionNameList::add(const QString &name)
{
    // lower_bound needs the vector already in this case-insensitive order, which add keeps by
    // inserting only at the found place.
    const auto place = std::lower_bound(m_entries.begin(), m_entries.end(), name, [](const Entry &entry, const QString &key) {
        return entry.name.compare(key, Qt::CaseInsensitive) < 0;
    });
    // A name already present in another letter case keeps its stored spelling and is only ticked
    // again.
    if (place != m_entries.end() && place->name.compare(name, Qt::CaseInsensitive) == 0) {
        place->ticked = true;
        return;
    }
    m_entries.insert(place, Entry{name, true});
}

void ExclusionNameList::takeInput(const QString &text)
{
    for (const QString &name : splitInput(text))
        add(name);
}

QStringList ExclusionNameList::tickedNames() const
{
    QStringList names;
    for (const Entry &entry : m_entries) {
        if (entry.ticked)
            names.append(entry.name);
    }
    return names;
}

QStringList ExclusionNameList::splitInput(const QString &text)
{
    QString input = text.trimmed();
    input.replace(QLatin1Char(';'), QLatin1Char(','));
    QStringList names = commatext::split(input);
    names.removeAll(QString());
    return names;
}

} // namespace loftwing
