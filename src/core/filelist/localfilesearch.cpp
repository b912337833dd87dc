/*
 * Collects every matching file below a folder, with its full path, size and time, and sums the
 * sizes. A recursive FileWalker drives the search; each folder it enters is shown in the status
 * line and gives the window a turn. The abort flag is cleared before and after the walk, so an
 * earlier Stop cannot cut this search short and this one's Stop does not linger.
 */
#include "core/filelist/localfilesearch.h"

#include "core/base/responsiveloop.h"
#include "core/base/runcontrol.h"
#include "core/base/statusdisplay.h"
#include "core/filelist/filewalker.h"

namespace loftwing {

LocalFileSearch::LocalFileSearch(RunControl &runControl, StatusDisplay &status)
    : m_runControl(runControl), m_status(status)
{
}

LocalSearchResult LocalFileSearch::search(const QString &folder, const QString &patterns)
{
    AbortFlag &abort = m_runControl.abortFlag();
    abort.clear();
    LocalSearchResult result;
    ResponsiveLoop responsive(m_runControl.waitHook());
    FileWalker walker;
    walker.recursive = true;
    walker.setMasks(patterns.trimmed());
    walker.onFolder = [&](const QString &path) {
        m_status.showStatus(QStringLiteral("Suche : ") + path);
        responsive.step();
        // Stop is polled only when a folder is entered, so the files of the current folder are
        // still added.
        walker.stopRequested = abort.isSet();
    };
    walker.onFile = [&](const QString &path, const DirectoryEntry &entry) {
        result.files.append({path + entry.name, entry.size, entry.modifiedSeconds});
        result.totalSize += entry.size;
    };
    walker.walkMatching(folder);
    // Read before the flag is cleared below; a Stop seen during the walk marks the result
    // incomplete.
    result.complete = !abort.isSet();
    abort.clear();
    m_status.showStatus(QString());
    return result;
}

} // namespace loftwing
