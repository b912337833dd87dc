/*
 * Implements name-pattern preparation and matching and the ExclusionRules built on them. prepare
 * turns a comma text into lower-case masks, matchMask runs one mask over a lower-case name by
 * scanning left to right, and matchesAny lowers the name before trying each mask. ExclusionRules
 * prepares its patterns once at construction, so nameExcluded only matches against the stored
 * list.
 */
#include "core/filelist/exclusionrules.h"

#include "core/base/commatext.h"

#include <algorithm>

namespace loftwing {

namespace namepatterns {

namespace {

void sortWithoutDuplicates(QStringList &list)
{
    // Sorting first puts names equal ignoring case next to each other, which std::unique needs in
    // order to drop all but one.
    std::sort(list.begin(), list.end(),
              [](const QString &left, const QString &right) { return left.compare(right, Qt::CaseInsensitive) < 0; });
    list.erase(std::unique(list.begin(), list.end(),
                           [](const QString &left, const QString &right) {
                               return left.compare(right, Qt::CaseInsensitive) == 0;
                           }),
               list.end());
}

bool isWildcard(QChar c)
{
    return c == u'*' || c == u'?';
}

} // namespace

QStringList prepare(const QString &commaText)
{
    if (commaText.isEmpty())
        return {QStringLiteral("*")};
    QString text = commaText;
    // Commas and semicolons both separate patterns; the trailing ";" makes every pattern end with
    // one.
    text.replace(QLatin1Char(','), QLatin1Char(';'));
    if (!text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
    QStringList prepared;
    const QStringList pieces = text.split(QLatin1Char(';'));
    // The text ends with ";", so the last piece is the empty rest after it.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        QString pattern = pieces.at(i).trimmed().toLower();
        const bool star = pattern.contains(QLatin1Char('*'));
        const bool dot = pattern.contains(QLatin1Char('.'));
        // "_vti" has neither star nor dot and becomes "*_vti*"; "*back" becomes "*back*", while
        // "back*" and "*.bak" stay as they are.
        if (!star && !dot)
            pattern = QLatin1Char('*') + pattern + QLatin1Char('*');
        else if (star && !dot && !pattern.endsWith(QLatin1Char('*')))
            pattern += QLatin1Char('*');
        prepared.append(pattern);
    }
    // The sort also decides which pattern excludesNothing sees first.
    sortWithoutDuplicates(prepared);
    return prepared;
}

bool matchMask(QStringView name, QStringView mask)
{
    // The two common masks are answered without scanning; "*.*" requires a dot somewhere in the
    // name.
    if (mask == u"*")
        return true;
    if (mask == u"*.*")
        return name.contains(u'.');
    // Without wildcards the mask must equal the name exactly.
    if (!mask.contains(u'*') && !mask.contains(u'?'))
        return name == mask;

    qsizetype position = 0;
    bool starPending = false;
    qsizetype i = 0;
    while (i < mask.size()) {
        const QChar c = mask.at(i);
        // A star only records that the next literal may start anywhere from here on; consecutive
        // stars act as one.
        if (c == u'*') {
            starPending = true;
            ++i;
            continue;
        }
        // A "?" skips one character without checking it; position may pass the name's end, which
        // the later checks catch.
        if (c == u'?') {
            ++position;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < mask.size() && !isWildcard(mask.at(end)))
            ++end;
        const QStringView literal = mask.mid(i, end - i);
        i = end;
        if (starPending) {
            // After a star the literal is bound to its first occurrence: mask "*a*b" on "xaxb"
            // binds "a" at 1, then "b" at 3, ending at 4, the name's length.
            const qsizetype found = position <= name.size() ? name.indexOf(literal, position) : -1;
            if (found < 0)
                return false;
            position = found + literal.size();
            starPending = false;
        } else {
            // Without a pending star the literal must sit exactly at the current position.
            if (position > name.size() || name.mid(position, literal.size()) != literal)
                return false;
            position += literal.size();
        }
    }
    // A trailing star accepts any rest; otherwise the mask must have used up the whole name.
    return starPending || position == name.size();
}

bool excludesNothing(const QStringList &prepared)
{
    return prepared.isEmpty() || prepared.constFirst() == QLatin1String("*");
}

bool matchesAny(QStringView name, const QStringList &prepared)
{
    // An empty name matches even an empty list.
    if (name.isEmpty())
        return true;
    if (prepared.isEmpty())
        return false;
    // Names are lowered here because prepared masks are lower case.
    const QString lower = name.toString().toLower();
    return std::any_of(prepared.cbegin(), prepared.cend(),
                       [&](const QString &mask) { return matchMask(lower, mask); });
}

} // namespace namepatterns

ExclusionRules::ExclusionRules(const QStringList &folders, const QStringList &patterns, bool noRootFiles)
    : m_folders(folders), m_patterns(patterns), m_noRootFiles(noRootFiles)
{
    // Empty folder entries are dropped before sorting.
    m_folders.removeAll(QString());
    namepatterns::sortWithoutDuplicates(m_folders);
    // Patterns keep their entered order and case; only exact duplicates are removed before they
    // are joined and prepared.
    m_patterns.removeDuplicates();
    m_prepared = namepatterns::prepare(commatext::join(m_patterns));
}

bool ExclusionRules::folderExcluded(const QString &folder) const
{
    return std::any_of(m_folders.cbegin(), m_folders.cend(),
                       [&](const QString &excluded) { return excluded.compare(folder, Qt::CaseInsensitive) == 0; });
}

bool ExclusionRules::nameExcluded(QStringView name) const
{
    // An empty name counts as excluded even when no patterns are set.
    if (name.isEmpty())
        return true;
    // When the list excludes nothing, no match is tried.
    if (namepatterns::excludesNothing(m_prepared))
        return false;
    return namepatterns::matchesAny(name, m_prepared);
}

} // namespace loftwing
