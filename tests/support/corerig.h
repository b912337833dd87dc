#pragma once

#include "core/base/actiongate.h"
#include "core/base/busystate.h"
#include "core/base/clock.h"
#include "core/base/runcontrol.h"
#include "core/base/settingsstore.h"
#include "core/base/statusdisplay.h"
#include "core/filelist/contentdigests.h"
#include "core/filelist/filelist.h"
#include "core/filelist/listpresentation.h"
#include "core/filelist/listupdatecontext.h"
#include "core/projects/loadedproject.h"
#include "core/tools/sounds.h"
#include "core/transfer/sessionlogbuffer.h"
#include "core/transfer/transfercontext.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

namespace loftwing::test {

// A busy state that counts: how deep it is now, and how often a busy stretch began.
class CountingBusyState : public BusyState
{
public:
    void beginBusy() override;
    void endBusy() override;
    bool isBusy() const override { return m_depth > 0; }

    int depth() const { return m_depth; }
    // The calls of beginBusy that made an idle state busy.
    int stretches() const { return m_stretches; }

private:
    int m_depth = 0;
    int m_stretches = 0;
};

// A status line and progress bar without a window: remembers every text and every progress
// call in order. A text shown with toLog goes to the log as a hint, as in the program.
class RecordingStatusDisplay : public StatusDisplay
{
public:
    struct Progress
    {
        int percent;
        bool percentVisible;
        bool operator==(const Progress &) const = default;
    };

    explicit RecordingStatusDisplay(LogSink &log) : m_log(log) {}

    void showStatus(const QString &text, bool toLog = false) override;
    void setProgress(int percent, bool percentVisible = true) override;

    const QStringList &texts() const { return m_texts; }
    const QList<Progress> &progress() const { return m_progress; }
    // The percentages of the calls that showed the number.
    QList<int> visiblePercents() const;
    void clear();

private:
    LogSink &m_log;
    QStringList m_texts;
    QList<Progress> m_progress;
};

// What the operations below the workspace work with, without a workspace: a settings store in a
// temporary folder (or at a given path), the loaded project, the file list and how it is shown,
// the run control, a counting busy state, the session log, a recording status display, the
// sounds, a clock the test may replace and the window mode. Hands out the same contexts the
// workspace hands out, built from these pieces.
class CoreRig
{
public:
    // The settings store lies in a temporary folder of the rig.
    CoreRig();
    // The settings store lies at settingsFile (for example in a test::TemporaryHome).
    explicit CoreRig(const QString &settingsFile);
    CoreRig(const CoreRig &) = delete;
    CoreRig &operator=(const CoreRig &) = delete;

    LoadedProject &project() { return m_project; }
    const LoadedProject &project() const { return m_project; }
    SettingsStore &settings() { return m_settings; }
    FileList &fileList() { return m_fileList; }
    const FileList &fileList() const { return m_fileList; }
    ListPresentation &listPresentation() { return m_listPresentation; }
    ContentDigests &contentDigests() { return m_contentDigests; }
    RunControl &runControl() { return m_runControl; }
    AbortFlag &abortFlag() { return m_runControl.abortFlag(); }
    void setWaitHook(WaitHook hook) { m_runControl.setWaitHook(std::move(hook)); }
    CountingBusyState &busy() { return m_busy; }
    SessionLogBuffer &log() { return m_log; }
    // The lines of the session log.
    const QStringList &logLines() const { return m_log.lines().lines(); }
    RecordingStatusDisplay &status() { return m_status; }
    Sounds &sounds() { return m_sounds; }

    ListUpdateContext listUpdateContext();
    TransferContext transferContext();

    // The time of log stamps, file names and timers; the local time until a test sets its own.
    Clock clock = [] { return QDateTime::currentDateTime(); };
    // The window's mode: the file list is shown in FileList mode, and ">" lines are labelled by it.
    WindowMode mode = WindowMode::FileList;

private:
    QTemporaryDir m_folder;
    SettingsStore m_settings;
    LoadedProject m_project;
    FileList m_fileList;
    ListPresentation m_listPresentation{m_fileList};
    ContentDigests m_contentDigests;
    RunControl m_runControl;
    CountingBusyState m_busy;
    SessionLogBuffer m_log{clock, [this] { return mode == WindowMode::FileList; }};
    RecordingStatusDisplay m_status{m_log};
    Sounds m_sounds{m_runControl.abortFlag()};
};

} // namespace loftwing::test
