#pragma once

#include "core/transfer/serversession.h"
#include "core/transfer/uploadrunner.h"

#include <QString>

#include <functional>

namespace loftwing {

class Messages;
class TextPrompt;
class Workspace;

// How the automatic run of one project goes.
struct AutorunOptions
{
    // Search for new files even when the project does not ask for it on load.
    bool alwaysSearch = false;
    // Delete on the server even when the run would delete all of the list's files or more than
    // half of them. Without it such a run deletes nothing and does not go through.
    bool allowMassDeletion = false;
    // How many connections this run's upload uses; 0 keeps the project's setting.
    int parallelTransfers = 0;
    // Asked between the steps: true stops the run like "Stop" (the list is still saved).
    std::function<bool()> stopRequested;
    // For the headless run: the transfer mode, the caption in the connection report, and who is
    // asked for a missing password (nobody when null: the run then does not connect).
    TransferMode transferMode = TransferMode::Auto;
    QString windowCaption = QStringLiteral("Loftwing");
    TextPrompt *prompt = nullptr;
};

// What the automatic run of one project did.
struct AutorunResult
{
    bool projectAvailable = false; // the project exists and its settings could be read
    bool locked = false;           // another process holds the project
    QString lockMessage;           // the German text about that process
    bool hadWork = false;          // something was to be sent or deleted
    bool stopped = false;          // stopped by the caller
    bool listSaved = false;        // the list was saved after the run
    UploadReport report;           // what the upload did (all 0 without work)

    // True when every file and deletion went through (or there was nothing to do); a deletion
    // held back as a mass deletion did not go through.
    bool allWentThrough() const;
};

// The automatic run of one project as the scheduler makes it: loads the project (after saving
// the list of the project loaded before and writing its logs), holds the project's lock while it
// works, searches and checks as the project's settings say, and only when something is to be
// sent or deleted connects, uploads, saves the list and writes the log files. Works with the
// caller's runner, so that the window shows its progress.
class AutomaticRun
{
public:
    AutomaticRun(Workspace &workspace, Messages &messages, UploadRunner &runner);

    AutorunResult run(const QString &projectName, const AutorunOptions &options);

private:
    Workspace &m_workspace;
    Messages &m_messages;
    UploadRunner &m_runner;
};

// Brings the loaded project's list up to date the way the automatic run does before it uploads:
// search and change check when alwaysSearch is set or the project asks for it on load, else the
// states and totals of the stored list. Changes only the list in memory; true when the check
// changed what is stored with the list (ChangeCheck::needsSaving).
bool updateListBeforeRun(Workspace &workspace, Messages &messages, bool alwaysSearch);

// The same without a window: builds its own FTP client, session, progress and runner.
AutorunResult runProjectAutomatically(Workspace &workspace, Messages &messages, const QString &projectName,
                                      const AutorunOptions &options);

} // namespace loftwing
