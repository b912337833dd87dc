#pragma once

#include "core/client/remotetreewalk.h"

#include <QString>
#include <QStringList>

namespace loftwing {

class AbortFlag;
class RemoteServer;
class LogSink;
class Messages;
class RemoteFolderSource;
class StatusDisplay;

// What a deletion on the server did.
struct DeletionReport
{
    int filesDeleted = 0;
    int foldersRemoved = 0;
    int failures = 0;
    bool stopped = false; // "Stop", a "No" to a question, or the connection went away

    bool ok() const { return failures == 0 && !stopped; }
};

// Deletes on the server: single files, or a folder with everything below it.
//
// A folder tree is walked first (RemoteTreeWalk); then every file is deleted, then every folder,
// children before their parents. When a file or a folder cannot be deleted, the folders that hold
// it cannot be removed either: the user is told which ones, they are left alone, and the question
// whether to go on decides about the rest. Paths are always full server paths, so the folder the
// server is in does not matter; before the folders are removed the server goes to the folder
// above the tree, so that it is never inside a folder it removes.
class RemoteDeletion
{
public:
    // Each file shows "Lösche : " + its path in status while it is deleted.
    RemoteDeletion(RemoteServer &server, RemoteFolderSource &source, AbortFlag &abortFlag, LogSink &log,
                   Messages &messages, StatusDisplay &status);

    // DELE of every path, one after another; a failure is in the session log and the rest goes on.
    DeletionReport deleteFiles(const QStringList &paths);
    // The folder folder and everything below it.
    DeletionReport deleteTree(const QString &folder);

    // The folders that hold path, from its own folder up to and including root; path itself is
    // not among them. Empty when path does not lie below root.
    static QStringList enclosingFolders(const QString &path, const QString &root);

private:
    // Asks whether to go on after path could not be deleted, naming the folders that stay;
    // false (and the abort flag set) when the answer is "No".
    bool askAfterFailure(const QString &lead, const QString &path, const QStringList &kept);

    RemoteServer &m_server;
    RemoteFolderSource &m_source;
    AbortFlag &m_abortFlag;
    LogSink &m_log;
    Messages &m_messages;
    StatusDisplay &m_status;
};

} // namespace loftwing
