#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace loftwing {

class RunMessageBar;
class UploadRunner;
class Workspace;
struct UploadReport;

// Makes the end of an upload run visible in the main window. A run with failures shows what
// failed, why (the first error line of the run's log) and how many files are left in the
// message bar, which does not block the window; it plays the error sound and puts the failure
// into the file list's header. A scheduled run that fails also goes to the desktop's
// notifications. A run that went well says so in the status line.
class RunOutcomeController : public QObject
{
    Q_OBJECT
public:
    // Shows a desktop notification with a title and a text.
    using DesktopNotifier = std::function<void(const QString &title, const QString &text)>;

    // scheduledRun: true while the scheduler runs (nobody may be watching the window).
    RunOutcomeController(Workspace &workspace, UploadRunner &runner, RunMessageBar &bar,
                         std::function<bool()> scheduledRun, QObject *parent = nullptr);

    void setDesktopNotifier(DesktopNotifier notifier) { m_notify = std::move(notifier); }

private:
    void onRunEnded(const UploadReport &report);

    Workspace &m_workspace;
    RunMessageBar &m_bar;
    std::function<bool()> m_scheduledRun;
    DesktopNotifier m_notify;
};

} // namespace loftwing
