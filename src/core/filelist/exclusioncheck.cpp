/*
 * Marks every list entry whose path lies under an excluded folder, whose extension occurs among
 * the "*.ext" patterns, or whose file name the prepared name patterns match. It then re-sorts the
 * list by selection, scrolls to the top, selects the marked rows and asks before removing them
 * from the list. The project's configuration supplies the rules, the presentation's selection
 * shows the marked rows, and Messages reports an empty result or asks the question.
 */
#include "core/filelist/exclusioncheck.h"

#include "core/base/messages.h"
#include "core/base/pathtext.h"
#include "core/base/runcontrol.h"
#include "core/filelist/exclusionrules.h"
#include "core/filelist/filelist.h"
#include "core/filelist/listpresentation.h"
#include "core/filelist/listsorting.h"
#include "core/projects/loadedproject.h"

#include <algorithm>

namespace loftwing {

ExclusionCheck::ExclusionCheck(FileList &list, ListPresentation &presentation, const LoadedProject &project,
                               RunControl &runControl, Messages &messages)
    : m_list(list), m_presentation(presentation), m_project(project), m_runControl(runControl), m_messages(messages)
{
}

int ExclusionCheck::removeExcludedEntries(bool fromEditor)
{
    const ProjectConfig &config = m_project.config;
    const ExclusionRules rules(config.excludedFolders, config.excludedNames, config.noRootFiles);
    m_runControl.abortFlag().clear();
    ListSelection &selection = m_presentation.selection();
    selection.clear();

    // Patterns of the form "*.ext" as entered, joined: an extension is excluded when "*." + it
    // occurs in this text (so "*.html" also catches ".htm").
    QString extensionText;
    for (const QString &pattern : rules.namePatterns()) {
        if (pattern.startsWith(QLatin1String("*.")))
            extensionText += pattern;
    }
    // nameExcluded counts an empty file name as excluded, so without this guard an entry with an
    // empty file name would be marked even when no patterns are set.
    const bool patternsExclude = !namepatterns::excludesNothing(rules.preparedPatterns());
    const QString &root = m_project.rootFolder;

    FileList &list = m_list;
    std::vector<bool> selected(size_t(list.size()), false);
    qsizetype count = 0;
    for (qsizetype row = 0; row < list.size(); ++row) {
        const QString &name = list.at(row).entryName;
        // Joining the root with the entry's name gives a full path comparable with the excluded
        // folders; the prefix test then catches every entry at any depth below an excluded folder.
        const QString fullPath = root + pathtext::unixFullName(name);
        const QString fileName = pathtext::unixFileName(name);
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        // A name without a dot yields the whole file name as its extension: for "Makefile" the
        // test looks for "*.Makefile" in the joined pattern text.
        const QString extension = dot < 0 ? fileName : fileName.mid(dot + 1);
        const bool inFolder = std::any_of(rules.excludedFolders().cbegin(), rules.excludedFolders().cend(),
                                          [&](const QString &folder) { return fullPath.startsWith(folder); });
        const bool byExtension =
            !extensionText.isEmpty() && extensionText.contains(QStringLiteral("*.") + extension);
        if (inFolder || byExtension || (patternsExclude && rules.nameExcluded(fileName))) {
            selected[size_t(row)] = true;
            ++count;
        }
    }
    // Either way no rows are removed and 0 is returned before any sorting or selecting happens.
    if (count == 0) {
        if (!fromEditor)
            m_messages.showInformation(
                QStringLiteral("Es wurden keine ausgeschlossenen Dateien oder Ordner in der Dateiliste gefunden"), 10);
        return 0;
    }
    // Sorting moves rows, so the marked flags are rebuilt from the rows sort returns; a single-row
    // list needs neither sorting nor rebuilding.
    if (list.size() > 1) {
        const std::vector<qsizetype> rows = listsorting::sort(list, listsorting::BySelection, true, selected);
        selected.assign(size_t(list.size()), false);
        for (const qsizetype row : rows)
            selected[size_t(row)] = true;
        emit m_presentation.scrollToTopRequested();
    }
    // The selection gets the marked rows in ascending order, taken from the rebuilt flags.
    std::vector<qsizetype> rows;
    for (qsizetype row = 0; row < list.size(); ++row) {
        if (selected[size_t(row)])
            rows.push_back(row);
    }
    selection.select(rows);
    const int answer =
        m_messages.showBox(QStringLiteral("Sollen die %1 markierten Dateien aus der Dateiliste entfernt werden.").arg(count),
                             MessageKind::Warning, MessageButton::Yes | MessageButton::No);
    // Any answer other than Yes removes nothing and returns 0, leaving the marked rows selected.
    if (answer != MessageResult::Yes)
        return 0;
    // removeRows takes the same flags vector, so its size must match the list's row count; its
    // returned count is what the caller gets.
    const qsizetype removed = list.removeRows(selected);
    selection.clear();
    return int(removed);
}

} // namespace loftwing
