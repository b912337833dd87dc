#pragma once

#include "core/base/abortflag.h"
#include "core/base/actiongate.h"
#include "core/base/busyguard.h"
#include "core/base/busystate.h"
#include "core/base/localclock.h"
#include "core/base/runcontrol.h"
#include "core/base/sessionlogbook.h"
#include "core/base/statusdisplay.h"
#include "core/base/waithook.h"
#include "core/filelist/contentdigests.h"
#include "core/filelist/filelist.h"
#include "core/filelist/listpresentation.h"
#include "core/filelist/liststream.h"
#include "core/filelist/listupdatecontext.h"
#include "core/projects/loadedproject.h"
#include "core/tools/sounds.h"
#include "core/transfer/sessionlogbuffer.h"
#include "core/transfer/transfercontext.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace loftwing {

class Messages;

class SettingsStore;

// The state the program holds for the life of the process: the window mode, the busy state,
// the run control, the current project, the file list and how it is shown, the log buffer and
// the settings. Windows show it and call into it; they keep no copy of their own. Operations
// get only the pieces they use: the file list, the list presentation, the project, the run
// control, the session log, and this object as their status display and busy state.
class Workspace : public QObject, public BusyState, public SessionLogBook, public StatusDisplay
{
    Q_OBJECT
public:
    explicit Workspace(SettingsStore &settings, QObject *parent = nullptr);

    SettingsStore &settings() { return m_settings; }

    RunControl &runControl() { return m_runControl; }
    // Shortcuts to the run control's parts.
    AbortFlag &abortFlag() { return m_runControl.abortFlag(); }
    const AbortFlag &abortFlag() const { return m_runControl.abortFlag(); }
    void setWaitHook(WaitHook hook) { m_runControl.setWaitHook(std::move(hook)); }
    const WaitHook &waitHook() const { return m_runControl.waitHook(); }

    WindowMode mode() const { return m_mode; }
    void setMode(WindowMode mode);
    bool isFileListMode() const { return m_mode == WindowMode::FileList; }

    void beginBusy() override;
    void endBusy() override;
    bool isBusy() const override { return m_busyDepth > 0; }
    bool actionMayRun(ActionTag tag) const;

    // The name of the project loaded in the main window; empty while none is loaded.
    QString currentProject() const { return m_project.name; }
    LoadedProject &project() { return m_project; }
    const LoadedProject &project() const { return m_project; }

    FileList &fileList() { return m_fileList; }
    const FileList &fileList() const { return m_fileList; }
    ListPresentation &listPresentation() { return m_listPresentation; }
    const ListPresentation &listPresentation() const { return m_listPresentation; }
    // The digests of the content sent, kept beside the list and loaded and saved with it.
    ContentDigests &contentDigests() { return m_contentDigests; }
    // The pieces the new-file search and the change check work with.
    ListUpdateContext listUpdateContext()
    {
        return {m_fileList, m_listPresentation, m_project, m_runControl, *this, *this, m_contentDigests};
    }
    // The pieces the session, the upload run and the progress work with.
    TransferContext transferContext()
    {
        return {m_project, m_settings, m_runControl, *this, m_sessionLog, *this, clock, [this] { return m_mode; }};
    }
    // The widths of the "Status" and " Größe " columns, kept with the stored list.
    liststream::ColumnWidths columnWidths;
    // A stored list that could not be read is kept beside the new one at the next save.
    bool keepUnreadableListAtSave = false;

    // The success and failure sounds.
    Sounds &sounds() { return m_sounds; }

    // The session log; the members below forward to it.
    SessionLogBuffer &sessionLog() { return m_sessionLog; }
    LogBuffer &logBuffer() { return m_sessionLog.lines(); }
    void writeToLog(const QString &message) override { m_sessionLog.writeToLog(message); }
    // While muted, nothing is written to the log.
    bool isMuted() const override { return m_sessionLog.isMuted(); }
    void setMuted(bool muted) override { m_sessionLog.setMuted(muted); }
    // In debug mode the FTP engine's socket-level events are written to the log too.
    bool debugLinesWanted() const override { return m_sessionLog.debugLinesWanted(); }
    void setDebugMode(bool on) { m_sessionLog.setDebugMode(on); }
    // Removes the lines without time stamp (before a new connection).
    void dropUnstampedLines() override { m_sessionLog.dropUnstampedLines(); }
    // One line per file sent successfully; saved beside the log.
    void recordSentFile(const QString &line) override { m_sessionLog.recordSentFile(line); }
    const QStringList &sentFileLines() const { return m_sessionLog.sentFileLines(); }
    // Writes the log (when it has more than 18 lines) and the send list of the current project
    // into its folder and empties what was written. A file that cannot be written is reported
    // through messages and its lines stay, so that the next save tries again; false then.
    bool saveLogFiles(Messages &messages) { return m_sessionLog.saveLogFiles(m_project.name, messages); }
    // Writes the log and the send list so far into the current project's folder and keeps them
    // (the log manager shows the running session); the later saves replace those files.
    bool saveSessionSoFar(Messages &messages) { return m_sessionLog.saveSessionSoFar(m_project.name, messages); }

    // The time used for log stamps and file names; tests set their own.
    Clock clock = [local = std::make_shared<LocalClock>()] { return local->now(); };
    void showStatus(const QString &text, bool toLog = false) override;
    void setProgress(int percent, bool percentVisible = true) override;

signals:
    void modeChanged(WindowMode mode);
    void busyChanged(bool busy);
    void statusShown(const QString &text);
    // An error line was logged: the log panel is shown if hidden.
    void logPanelRequested();
    void progressChanged(int percent, bool percentVisible);
    // A project was loaded (or none, after a failure); the project list shows the name.
    void projectLoaded(const QString &name);
    // The file list of a project was loaded; with check set, the list update should follow.
    void fileListLoaded(bool check);

private:
    SettingsStore &m_settings;
    RunControl m_runControl;
    Sounds m_sounds{m_runControl.abortFlag()};
    WindowMode m_mode = WindowMode::FileList;
    int m_busyDepth = 0;
    LoadedProject m_project;
    FileList m_fileList;
    ListPresentation m_listPresentation{m_fileList};
    ContentDigests m_contentDigests;
    SessionLogBuffer m_sessionLog{clock, [this] { return isFileListMode(); }, [this] { emit logPanelRequested(); }};
};

} // namespace loftwing
