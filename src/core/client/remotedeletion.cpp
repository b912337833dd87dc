/*
 * Deletes files and folder trees on the server through RemoteServer and counts the results in a
 * DeletionReport. deleteTree first collects the whole tree with RemoteTreeWalk, then deletes its
 * files, then its folders deepest first. Every failure adds the enclosing folders of the failed
 * entry to a kept set, so they are skipped later, and askAfterFailure lets the user stop. The
 * abort flag and the connection are checked before each server command.
 */
#include "core/client/remotedeletion.h"

#include "core/base/abortflag.h"
#include "core/base/logsink.h"
#include "core/base/messages.h"
#include "core/base/statusdisplay.h"
#include "core/remote/remotelisting.h"
#include "core/remote/remoteserver.h"

#include <set>

namespace loftwing {

namespace {

QString parentFolderOf(const QString &path)
{
    // Examples: "/a/b" gives "/a", "/a" gives "/" (cut 0), and a path with no slash also gives
    // "/".
    const qsizetype cut = path.lastIndexOf(u'/');
    return cut <= 0 ? QStringLiteral("/") : path.left(cut);
}

} // namespace

RemoteDeletion::RemoteDeletion(RemoteServer &server, RemoteFolderSource &source, AbortFlag &abortFlag,
                               LogSink &log, Messages &messages, StatusDisplay &status)
    : m_server(server), m_source(source), m_abortFlag(abortFlag), m_log(log), m_messages(messages), m_status(status)
{
}

QStringList RemoteDeletion::enclosingFolders(const QString &path, const QString &root)
{
    const QString base = RemoteTreeWalk::rootOf(root);
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    QStringList folders;
    QString folder = path;
    // Example: root "/www" and path "/www/x/y.htm" add "/www/x", then "/www". The loop then stops
    // because "/www" does not start with "/www/". A path outside root adds nothing.
    while (folder.startsWith(prefix) && folder.size() > prefix.size()) {
        folder = parentFolderOf(folder);
        if (folder == base || folder.startsWith(prefix))
            folders.append(folder);
    }
    return folders;
}

bool RemoteDeletion::askAfterFailure(const QString &lead, const QString &path, const QStringList &kept)
{
    QString text = lead + path + QStringLiteral("\nkonnte nicht gelöscht werden.\n")
                   + QStringLiteral("die folgenden Ordner können deshalb nicht entfernt werden :\n");
    for (const QString &folder : kept)
        text += folder + u'\n';
    // When askToStop answers true, the abort flag is set, so later checks of the flag stop as
    // well.
    if (m_messages.askToStop(text)) {
        m_abortFlag.set();
        return false;
    }
    return true;
}

DeletionReport RemoteDeletion::deleteFiles(const QStringList &paths)
{
    DeletionReport report;
    for (const QString &path : paths) {
        // Checked before each command, so a stop takes effect between files; paths not yet tried
        // are not counted.
        if (m_abortFlag.isSet() || !m_server.isConnected()) {
            report.stopped = true;
            break;
        }
        m_status.showStatus(QStringLiteral("Lösche : ") + path);
        if (m_server.deleteFile(path).ok())
            ++report.filesDeleted;
        else
            ++report.failures;
    }
    return report;
}

DeletionReport RemoteDeletion::deleteTree(const QString &folder)
{
    DeletionReport report;
    const RemoteTree tree = RemoteTreeWalk(m_source, m_abortFlag, m_log).walk(folder, QString(), WalkMode::Delete);
    if (!tree.complete) {
        // Parts of the tree stayed unknown: removing folders whose contents were not seen fails
        // anyway, and deleting half a tree after "Stop" is not what the user asked for.
        report.stopped = true;
        return report;
    }
    std::set<QString> kept;
    for (const RemoteFile &file : tree.files) {
        if (m_abortFlag.isSet() || !m_server.isConnected()) {
            report.stopped = true;
            return report;
        }
        m_status.showStatus(QStringLiteral("Lösche : ") + file.path);
        if (m_server.deleteFile(file.path).ok()) {
            ++report.filesDeleted;
            continue;
        }
        ++report.failures;
        // Every folder from the file's own up to the root is kept, since none of them can become
        // empty.
        const QStringList holding = enclosingFolders(file.path, tree.root);
        kept.insert(holding.cbegin(), holding.cend());
        if (!askAfterFailure(QStringLiteral("Die Datei\n"), file.path, holding)) {
            report.stopped = true;
            return report;
        }
    }
    // Out of the tree before its folders go.
    m_server.changeFolder(parentFolderOf(tree.root));
    // A kept folder is skipped without a count: the failure that kept it was already counted and
    // reported.
    for (const QString &path : tree.foldersDeepestFirst()) {
        if (kept.count(path))
            continue;
        if (m_abortFlag.isSet() || !m_server.isConnected()) {
            report.stopped = true;
            return report;
        }
        if (m_server.removeFolder(path).ok()) {
            ++report.foldersRemoved;
            continue;
        }
        ++report.failures;
        // The parents of the failed folder join kept, so no attempt is made to remove them.
        const QStringList holding = enclosingFolders(path, tree.root);
        kept.insert(holding.cbegin(), holding.cend());
        if (!askAfterFailure(QStringLiteral("Der Ordner \n"), path, holding)) {
            report.stopped = true;
            return report;
        }
    }
    return report;
}

} // namespace loftwing
