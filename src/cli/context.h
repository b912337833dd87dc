#pragma once

#include "cli/climessagepresenter.h"
#include "cli/terminalprogress.h"
#include "core/base/messages.h"
#include "core/base/settingsstore.h"
#include "core/workspace/workspace.h"
#include "platform/desktopkeyring.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace loftwing::cli {

// What every command works on: the program's settings with the desktop's keyring when one is
// reachable, a workspace and message boxes that write to standard error.
class Context
{
public:
    Context();

    SettingsStore &settings() { return m_settings; }
    Workspace &workspace() { return m_workspace; }
    Messages &messages() { return m_messages; }

    // The project's name as the index spells it; prints a message and gives an empty text when
    // there is no such project.
    QString existingProject(const QString &name);
    // What of the session log a command prints from now on: every line on standard output, or
    // only the error ("!") lines, on standard error (the quiet form for cron and timers). Without
    // a keyring, the log's first line says so.
    enum class LogEcho { Everything, ErrorsOnly };
    void echoLog(LogEcho echo = LogEcho::Everything);
    // Ctrl+C was pressed: the running work stops like "Stop" does.
    bool interrupted() const;
    // Shows the progress of the coming transfers on the terminal, from this source, until
    // endProgress; nothing happens when standard error is no terminal.
    void showProgress(TerminalProgress::Source source);
    // Takes the progress line off the terminal for good.
    void endProgress() { m_progress.reset(); }

private:
    SettingsStore m_settings;
    std::unique_ptr<DesktopKeyring> m_keyring;
    CliMessagePresenter m_presenter;
    Messages m_messages;
    Workspace m_workspace;
    std::unique_ptr<TerminalProgress> m_progress;
    bool m_keyringNoticeLogged = false;
};

struct Command
{
    const char *name;
    const char *usage;
    const char *description;
    std::function<int(Context &, const QStringList &)> run;
};

// The commands about projects: projects, new, set, show, list.
QList<Command> projectCommands();
// The commands about file lists: search, check, status.
QList<Command> listCommands();
// The connection test: connect.
QList<Command> connectCommands();
// The automatic upload: upload, run.
QList<Command> uploadCommands();
// The server side: ls, get.
QList<Command> clientCommands();
// The configuration backup: backup, restore.
QList<Command> backupCommands();

// Reads one line from standard input (a password), without its line end.
QString readSecretLine();

// Takes "--parallel N" out of the arguments: the connections of this run, 0 when not given, -1
// when the number is missing or outside 1 to 8.
int takeParallelTransfers(QStringList &arguments);

} // namespace loftwing::cli
