#pragma once

#include "core/shell/abortflag.h"
#include "core/shell/actiongate.h"
#include "core/shell/logbuffer.h"
#include "core/shell/waithook.h"

#include <QObject>
#include <QString>

namespace loftwing {

class SettingsStore;

// The state the program holds for the life of the process: the window mode, the busy state,
// the abort flag, the log buffer and the settings. Windows show it and call into it; they keep
// no copy of their own.
class Workspace : public QObject
{
    Q_OBJECT
public:
    explicit Workspace(SettingsStore &settings, QObject *parent = nullptr);

    SettingsStore &settings() { return m_settings; }

    AbortFlag &abortFlag() { return m_abortFlag; }
    const AbortFlag &abortFlag() const { return m_abortFlag; }

    WindowMode mode() const { return m_mode; }
    void setMode(WindowMode mode);
    bool isFileListMode() const { return m_mode == WindowMode::FileList; }

    // Every BusyBegin is paired with a BusyEnd; the state is busy while any pair is open.
    void BusyBegin();
    void BusyEnd();
    bool isBusy() const { return m_busyDepth > 0; }
    bool actionMayRun(ActionTag tag) const;

    // The name of the project loaded in the main window; empty while none is loaded.
    QString currentProject() const { return m_currentProject; }

    LogBuffer &logBuffer() { return m_logBuffer; }
    // Writes a message to the session log. The first character tells the kind of the line.
    void ToLog(const QString &message);
    // Shows a text in the status line and, when toLog is set, writes it to the log as a hint.
    void ShowStatus(const QString &text, bool toLog = false);

    void setWaitHook(WaitHook hook) { m_waitHook = std::move(hook); }
    const WaitHook &waitHook() const { return m_waitHook; }

signals:
    void modeChanged(WindowMode mode);
    void busyChanged(bool busy);
    void statusShown(const QString &text);

private:
    SettingsStore &m_settings;
    AbortFlag m_abortFlag;
    WindowMode m_mode = WindowMode::FileList;
    int m_busyDepth = 0;
    QString m_currentProject;
    LogBuffer m_logBuffer;
    WaitHook m_waitHook;
};

// Holds the busy state for the life of the object.
class BusyGuard
{
public:
    explicit BusyGuard(Workspace &workspace) : m_workspace(workspace) { m_workspace.BusyBegin(); }
    ~BusyGuard() { m_workspace.BusyEnd(); }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    Workspace &m_workspace;
};

} // namespace loftwing
