#include "core/filelist/newfilesearch.h"

#include "core/filelist/changecheck.h"
#include "core/filelist/exclusionrules.h"
#include "core/filelist/tmyff.h"
#include "core/shell/commatext.h"
#include "core/shell/messages.h"
#include "core/shell/pathtext.h"
#include "core/shell/responsiveloop.h"
#include "core/shell/textforms.h"
#include "core/shell/workspace.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace loftwing {

namespace {

// New entries reach the list in groups, so that the window shows the search progressing
// without redrawing the list for every file.
constexpr qint64 kFlushIntervalMs = 300;

ExclusionRules rulesOf(const Workspace &workspace)
{
    const ProjectConfig &config = workspace.project().config;
    return ExclusionRules(config.excludedFolders, config.excludedNames, config.noRootFiles);
}

} // namespace

NewFileSearch::NewFileSearch(Workspace &workspace, Messages &messages, ChangeCheck &check)
    : m_workspace(workspace), m_messages(messages), m_check(check)
{
}

void NewFileSearch::ListeGetNewfilesExecute(bool refresh)
{
    m_workspace.selection().clear();
    m_workspace.abortFlag().clear();
    const LoadedProject &project = m_workspace.project();
    if (!project.rootFolderExists) {
        m_messages.MsgOk(QStringLiteral("Der Homepage Ordner wurde nicht gefunden"), 10);
        return;
    }
    const ExclusionRules rules = rulesOf(m_workspace);
    if (rules.folderExcluded(project.rootFolder))
        return;

    BusyGuard busy(m_workspace);
    QElapsedTimer timer;
    timer.start();
    m_workspace.setProgress(0, true);
    walk(Mode::AddNew, rules);
    if (refresh)
        m_check.CheckSendDelete();
    m_workspace.setProgress(0, false);
    if (m_files > 0) {
        m_workspace.ShowStatus(QString::asprintf("%d Ordner und %d Dateien überprüft in %g Sekunden", m_folders,
                                                 m_files, double(timer.elapsed()) / 1000.0),
                               true);
    }
}

void NewFileSearch::NeueListeErstellenExecute()
{
    if (!m_workspace.isFileListMode())
        return;
    m_workspace.abortFlag().clear();
    const LoadedProject &project = m_workspace.project();
    if (!project.rootFolderExists) {
        m_messages.MsgOk(QStringLiteral("Der Homepage Ordner wurde nicht gefunden"), 10);
        return;
    }
    FileList &list = m_workspace.fileList();
    if (!list.isEmpty()) {
        const int answer = m_messages.MsgDialog(
            QStringLiteral("Um eine neue Dateiliste zu erstellen muss die vorhandene gelöscht werden!\r\r"
                           "Eigentlich ist es nicht notwendig einmal erstellte Listen neu zu bilden!\r\r"
                           "Möchten Sie diese Liste löschen und eine neue erstellen ?"),
            MessageKind::Warning, MessageButton::Yes | MessageButton::No);
        if (answer != MessageResult::Yes)
            return;
    }
    {
        BusyGuard busy(m_workspace);
        m_workspace.sortState = {};
        emit m_workspace.sortStateChanged();
        list.clear();
        walk(Mode::AddAll, rulesOf(m_workspace));
        m_check.CheckSendDelete();
        m_workspace.abortFlag().clear();
    }
    if (!list.isEmpty()) {
        const int answer = m_messages.MsgDialog(
            QStringLiteral("Die neue Dateiliste wurde erstellt. Wenn diese Dateien bereits auf dem \r"
                           "Server sind, sollten Sie diese jetzt als gesendet markieren, um ein \r"
                           "unnötiges Senden zu verhindern.\r\rSollen alle Dateien als gesendet markiert werden ?"),
            MessageKind::Confirmation, MessageButton::Yes | MessageButton::No);
        if (answer == MessageResult::Yes) {
            {
                FileList::BulkEdit edit(list);
                for (qsizetype row = 0; row < edit.size(); ++row) {
                    FileEntry entry = edit.at(row);
                    entry.SentText = entry.ModifiedText;
                    entry.State = EntryState::StateNone;
                    edit.set(row, std::move(entry));
                }
            }
            m_check.CheckSendDelete();
        }
    }
    m_workspace.ShowStatus(QString());
}

void NewFileSearch::walk(Mode mode, const ExclusionRules &rules)
{
    AbortFlag &abort = m_workspace.abortFlag();
    ResponsiveLoop responsive(m_workspace.waitHook());
    QElapsedTimer sinceFlush;
    sinceFlush.start();
    m_pending.clear();

    TMyFF walker;
    walker.SetMasks(commatext::join(rules.namePatterns()));
    walker.SkipFolders = rules.excludedFolders();
    walker.RecurseDirs = true;
    walker.OnAddPath = [&](const QString &folder) {
        m_workspace.ShowStatus(QStringLiteral("Suche Dateien : ") + folder);
        responsive.step();
        walker.FindBreak = abort.isSet();
    };
    walker.OnAddFile = [&](const QString &folder, const DirectoryEntry &file) {
        fileFound(mode, rules, folder, file);
        if (sinceFlush.elapsed() >= kFlushIntervalMs) {
            flushPending();
            sinceFlush.restart();
        }
        responsive.step();
        walker.FindBreak = abort.isSet();
    };
    walker.OnSkipped = [this](const QString &message) { m_workspace.ToLog(message); };
    walker.FindExcluding(m_workspace.project().rootFolder);
    flushPending();
    m_folders = walker.Ordner;
    m_files = walker.Files;
}

void NewFileSearch::flushPending()
{
    if (m_pending.empty())
        return;
    m_workspace.fileList().appendAll(std::move(m_pending));
    m_pending.clear();
}

void NewFileSearch::fileFound(Mode mode, const ExclusionRules &rules, const QString &folder,
                              const DirectoryEntry &file)
{
    const QString &root = m_workspace.project().rootFolder;
    if (rules.noRootFiles() && folder.compare(root, Qt::CaseInsensitive) == 0)
        return;
    if (file.name.contains(QLatin1Char('\\'))) {
        m_workspace.ToLog(QStringLiteral("! Datei übersprungen, ihr Name enthält einen Backslash: ") + folder + file.name);
        return;
    }
    const QString name =
        QStringLiteral("..") + pathtext::slashesToBackslashes(folder.mid(root.size() - 1)) + file.name;
    FileList &list = m_workspace.fileList();
    const QString modified = textforms::fileTimestamp(file.modifiedSeconds);

    if (mode == Mode::AddNew) {
        const qsizetype row = list.find(name);
        if (row >= 0) {
            const FileEntry &existing = list.at(row);
            if (existing.EntryName == name)
                return;
            // On a file system that tells letter cases apart, both spellings may exist; the
            // entry keeps the file it names.
            if (QFileInfo::exists(root + pathtext::UnixFullName(existing.EntryName)))
                return;
            FileEntry corrected = existing;
            corrected.EntryName = name;
            corrected.StatusText = letterCaseChangedStatusText();
            corrected.MarkerText.clear();
            corrected.ModifiedText = modified;
            corrected.SentText.clear();
            if (corrected.State != EntryState::StateIgnore)
                corrected.State = EntryState::StateChanged;
            list.update(row, corrected);
            return;
        }
    }
    list.totals.ListBytes += file.size;
    FileEntry entry;
    entry.EntryName = name;
    entry.StatusText = newFileStatusText();
    entry.SizeText = textforms::sizeText(quint64(file.size));
    entry.ModifiedText = modified;
    entry.State = EntryState::StateNone;
    m_pending.push_back(std::move(entry));
}

} // namespace loftwing
