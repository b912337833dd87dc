/*
 * Fills the file list from the project's root folder, either adding only files that have no entry
 * yet or, after a confirmed clearing, adding every file. Both paths share walk(), which steps
 * through the tree with a FileWalker, skips excluded folders and names, and builds entry names
 * relative to the root. Found entries are gathered in m_pending and handed to the list in groups.
 * When walk() returns, the folder and file counts are stored for the summary line. Afterwards the
 * change check refreshes the entry states.
 */
#include "core/filelist/newfilesearch.h"

#include "core/base/busyguard.h"
#include "core/base/commatext.h"
#include "core/base/logsink.h"
#include "core/base/messages.h"
#include "core/base/pathtext.h"
#include "core/base/responsiveloop.h"
#include "core/base/runcontrol.h"
#include "core/base/statusdisplay.h"
#include "core/base/textforms.h"
#include "core/filelist/changecheck.h"
#include "core/filelist/exclusionrules.h"
#include "core/filelist/filelist.h"
#include "core/filelist/filewalker.h"
#include "core/filelist/listpresentation.h"
#include "core/projects/loadedproject.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <utility>

namespace loftwing {

namespace {

// New entries reach the list in groups, so that the window shows the search progressing
// without redrawing the list for every file. A group also closes at a number of entries, so
// that the list takes them while the readers are still at work, not all at the end.
constexpr qint64 kFlushIntervalMs = 300;
// A group is handed over at 300 ms or 4096 entries, whichever comes first.
constexpr size_t kFlushEntries = 4096;
// The clocks behind the flush and the window's turn are read once per so many files.
constexpr unsigned kFilesPerClockCheck = 64;

ExclusionRules rulesOf(const LoadedProject &project)
{
    const ProjectConfig &config = project.config;
    return ExclusionRules(config.excludedFolders, config.excludedNames, config.noRootFiles);
}

} // namespace

NewFileSearch::NewFileSearch(const ListUpdateContext &context, LogSink &log, Messages &messages, ChangeCheck &check)
    : m_context(context), m_log(log), m_messages(messages), m_check(check)
{
}

void NewFileSearch::searchNewFiles(bool refresh)
{
    m_context.presentation.selection().clear();
    m_context.runControl.abortFlag().clear();
    const LoadedProject &project = m_context.project;
    // Without the root folder the list is left untouched.
    if (!project.rootFolderExists) {
        m_messages.showInformation(QStringLiteral("Der Homepage Ordner wurde nicht gefunden"), 10);
        return;
    }
    const ExclusionRules rules = rulesOf(m_context.project);
    // An excluded root folder ends the search without any message.
    if (rules.folderExcluded(project.rootFolder))
        return;

    // The busy state is held until this scope ends, on every return path.
    BusyGuard busy(m_context.busy);
    QElapsedTimer timer;
    timer.start();
    m_context.status.setProgress(0, true);
    walk(Mode::AddNew, rules);
    if (refresh)
        m_check.refreshStates();
    m_context.status.setProgress(0, false);
    // m_folders and m_files were just set by walk().
    if (m_files > 0) {
        m_context.status.showStatus(QString::asprintf("%d Ordner und %d Dateien überprüft in %g Sekunden",
                                                      m_folders, m_files, double(timer.elapsed()) / 1000.0),
                                    true);
    }
}

void NewFileSearch::rebuildList()
{
    // Nothing is rebuilt while the list is not shown.
    if (!m_context.presentation.isShown())
        return;
    m_context.runControl.abortFlag().clear();
    const LoadedProject &project = m_context.project;
    if (!project.rootFolderExists) {
        m_messages.showInformation(QStringLiteral("Der Homepage Ordner wurde nicht gefunden"), 10);
        return;
    }
    FileList &list = m_context.list;
    // An existing list is only discarded after the user answers Yes.
    if (!list.isEmpty()) {
        const int answer = m_messages.showBox(
            QStringLiteral("Um eine neue Dateiliste zu erstellen muss die vorhandene gelöscht werden!\r\r"
                           "Eigentlich ist es nicht notwendig einmal erstellte Listen neu zu bilden!\r\r"
                           "Möchten Sie diese Liste löschen und eine neue erstellen ?"),
            MessageKind::Warning, MessageButton::Yes | MessageButton::No);
        if (answer != MessageResult::Yes)
            return;
    }
    {
        BusyGuard busy(m_context.busy);
        m_context.presentation.sortState() = {};
        emit m_context.presentation.sortStateChanged();
        list.clear();
        // AddAll skips the lookup of existing entries, so every file that the rules let through
        // gets an entry.
        walk(Mode::AddAll, rulesOf(m_context.project));
        m_check.refreshStates();
        m_context.runControl.abortFlag().clear();
    }
    // A list just made from the disk is up to date: no red warning above it.
    m_check.showListIsCurrent();
    if (!list.isEmpty()) {
        const int answer = m_messages.showBox(
            QStringLiteral("Die neue Dateiliste wurde erstellt. Wenn diese Dateien bereits auf dem \r"
                           "Server sind, sollten Sie diese jetzt als gesendet markieren, um ein \r"
                           "unnötiges Senden zu verhindern.\r\rSollen alle Dateien als gesendet markiert werden ?"),
            MessageKind::Confirmation, MessageButton::Yes | MessageButton::No);
        if (answer == MessageResult::Yes) {
            {
                // The inner braces end the bulk edit before refreshStates runs on the edited list.
                FileList::BulkEdit edit(list);
                for (qsizetype row = 0; row < edit.size(); ++row) {
                    FileEntry entry = edit.at(row);
                    // Setting the sent time to the file's time, together with UpToDate, marks the
                    // file as already sent in its current form.
                    entry.sentText = entry.modifiedText;
                    entry.state = EntryState::UpToDate;
                    edit.set(row, std::move(entry));
                }
            }
            m_check.refreshStates();
        }
    }
    m_context.status.showStatus(QString());
}

void NewFileSearch::walk(Mode mode, const ExclusionRules &rules)
{
    AbortFlag &abort = m_context.runControl.abortFlag();
    ResponsiveLoop responsive(m_context.runControl.waitHook());
    QElapsedTimer sinceFlush;
    sinceFlush.start();
    // Clears any entries left over from an earlier walk.
    m_pending.clear();

    FileWalker walker;
    // The masks are the rules' name patterns, and walkNotMatching below visits only the files
    // these do not match.
    walker.setMasks(commatext::join(rules.namePatterns()));
    walker.skippedFolders = rules.excludedFolders();
    walker.recursive = true;
    // The entry names of a folder's files begin alike: "..\bilder\".
    const QString &root = m_context.project.rootFolder;
    QString entryPrefix;
    walker.onFolder = [&](const QString &folder) {
        // With root "/w/site/" (size 8) and folder "/w/site/bilder/", mid(7) gives "/bilder/" and
        // the prefix becomes "..\bilder\"; the root itself gives "..\". This relies on the root
        // ending with a slash.
        entryPrefix = QStringLiteral("..") + pathtext::slashesToBackslashes(folder.mid(root.size() - 1));
        m_context.status.showStatus(QStringLiteral("Suche Dateien : ") + folder);
        responsive.step();
        walker.stopRequested = abort.isSet();
    };
    unsigned filesSinceClockCheck = 0;
    walker.onFile = [&](const QString &folder, const DirectoryEntry &file) {
        fileFound(mode, rules, folder, entryPrefix, file);
        walker.stopRequested = abort.isSet();
        // The clock is read only every 64th file, unless the group is already full.
        if (++filesSinceClockCheck < kFilesPerClockCheck && m_pending.size() < kFlushEntries)
            return;
        filesSinceClockCheck = 0;
        if (m_pending.size() >= kFlushEntries || sinceFlush.elapsed() >= kFlushIntervalMs) {
            flushPending();
            // The next group's room at once: grown entry by entry, it would move its entries
            // many times.
            m_pending.reserve(kFlushEntries);
            sinceFlush.restart();
        }
        responsive.step();
    };
    walker.onSkipped = [this](const QString &message) { m_log.writeToLog(message); };
    walker.walkNotMatching(m_context.project.rootFolder);
    // Hands over the last group, which is smaller than a full one.
    flushPending();
    m_folders = walker.foldersVisited;
    m_files = walker.filesSeen;
}

void NewFileSearch::flushPending()
{
    if (m_pending.empty())
        return;
    // The whole group is handed to the list in one call, and m_pending is left empty.
    m_context.list.appendAll(std::exchange(m_pending, {}));
}

void NewFileSearch::fileFound(Mode mode, const ExclusionRules &rules, const QString &folder,
                              const QString &entryPrefix, const DirectoryEntry &file)
{
    const QString &root = m_context.project.rootFolder;
    // With noRootFiles set, files lying directly in the root folder are left out; letter case is
    // ignored in the comparison.
    if (rules.noRootFiles() && folder.compare(root, Qt::CaseInsensitive) == 0)
        return;
    // A backslash inside a file name would read as a folder separator in the entry name.
    if (file.name.contains(QLatin1Char('\\'))) {
        m_log.writeToLog(QStringLiteral("! Datei übersprungen, ihr Name enthält einen Backslash: ") + folder + file.name);
        return;
    }
    QString name;
    name.reserve(entryPrefix.size() + file.name.size());
    name.append(entryPrefix).append(file.name);
    FileList &list = m_context.list;

    if (mode == Mode::AddNew) {
        const qsizetype row = list.find(name);
        // A row is found for this name, but it may differ in letter case.
        if (row >= 0) {
            const FileEntry &existing = list.at(row);
            if (existing.entryName == name)
                return;
            // On a file system that tells letter cases apart, both spellings may exist; the
            // entry keeps the file it names, and the user learns which file has no entry.
            if (QFileInfo::exists(root + pathtext::unixFullName(existing.entryName))) {
                m_log.writeToLog(QStringLiteral("! Nicht in der Liste, der Name unterscheidet sich von ")
                                 + existing.entryName + QStringLiteral(" nur in der Groß-/Kleinschreibung: ")
                                 + folder + file.name);
                return;
            }
            // The old file is gone, so the entry takes the new spelling. Clearing the marker and
            // the sent time, and setting the state to Changed unless it is Ignored, makes the file
            // count as changed.
            FileEntry corrected = existing;
            corrected.entryName = name;
            corrected.statusText = letterCaseChangedStatusText();
            corrected.markerText.clear();
            corrected.modifiedText = textforms::fileTimestamp(file.modifiedSeconds);
            corrected.sentText.clear();
            if (corrected.state != EntryState::Ignored)
                corrected.state = EntryState::Changed;
            list.update(row, corrected);
            return;
        }
    }
    // Only new entries add to listBytes; a renamed entry leaves the total unchanged.
    list.totals.listBytes += file.size;
    FileEntry entry;
    entry.entryName = name;
    entry.statusText = newFileStatusText();
    entry.sizeText = textforms::sizeText(quint64(file.size));
    entry.modifiedText = textforms::fileTimestamp(file.modifiedSeconds);
    // New entries start as UpToDate with the new-file status text.
    entry.state = EntryState::UpToDate;
    m_pending.push_back(std::move(entry));
}

} // namespace loftwing
