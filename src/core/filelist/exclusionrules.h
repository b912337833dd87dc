#pragma once

#include <QString>
#include <QStringList>

namespace loftwing {

// Name patterns ("*.bak", "thumbs.db", "_vti") and their matching. A pattern without "*" and
// "." is used as "*pattern*"; one with "*" but no "." gets a trailing "*". Matching binds each
// literal after a "*" to its first occurrence: there is no backtracking.
namespace namepatterns {

// The prepared list of a comma text of patterns: lower case, sorted, without duplicates. An
// empty text gives the single pattern "*".
QStringList prepare(const QString &commaText);
// One lower-case name against one prepared pattern.
bool matchMask(QStringView name, QStringView mask);
// True when the name (any case) matches one of the prepared patterns. An empty name counts as
// matching; an empty list matches nothing.
bool matchesAny(QStringView name, const QStringList &prepared);
// True when the list excludes nothing: it is empty or its first pattern is "*".
bool excludesNothing(const QStringList &prepared);

} // namespace namepatterns

// The exclusion rules of a project: excluded folders (full local paths with a trailing "/"),
// name patterns as the user entered them, and whether files directly in the root folder are
// left out.
class ExclusionRules
{
public:
    ExclusionRules() = default;
    ExclusionRules(const QStringList &folders, const QStringList &patterns, bool noRootFiles);

    // Sorted ignoring case, without duplicates.
    const QStringList &excludedFolders() const { return m_folders; }
    const QStringList &namePatterns() const { return m_patterns; }
    bool noRootFiles() const { return m_noRootFiles; }
    const QStringList &preparedPatterns() const { return m_prepared; }

    // A folder path with trailing "/" that is excluded (exact match ignoring case).
    bool folderExcluded(const QString &folder) const;
    // A file name excluded by the patterns.
    bool nameExcluded(QStringView name) const;

private:
    QStringList m_folders;
    QStringList m_patterns;
    QStringList m_prepared;
    bool m_noRootFiles = false;
};

} // namespace loftwing
