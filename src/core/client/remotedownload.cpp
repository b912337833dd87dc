/*
 * Downloads single server files and whole server trees into a local folder the user chose, keeping
 * every written path inside it. The entry points build and vet the local paths through
 * downloadpaths and makeFolders. fetch then checks the target and its partial file for links, may
 * ask m_replacePolicy before writing over a file, and transfers either through a partial file that
 * is renamed into place or straight into the target. note tallies each Fetched outcome into a
 * DownloadReport. The members m_usesPartialFiles, m_continuesShorterFiles, m_replacePolicy and
 * m_treeSizeHook steer fetch and downloadTree.
 */
#include "core/client/remotedownload.h"

#include "core/base/abortflag.h"
#include "core/base/logsink.h"
#include "core/client/downloadpaths.h"
#include "core/client/overwritequestion.h"
#include "core/client/replacepolicy.h"
#include "core/client/remotetreewalk.h"
#include "core/remote/remotelisting.h"
#include "core/remote/remoteserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace loftwing {

namespace {

// What is at a path, links not followed.
enum class LocalKind { Missing, File, Folder, Link, Other };

LocalKind kindOf(const QString &path)
{
    const QFileInfo info(path);
    // The link test comes first because QFileInfo::exists follows links: a dangling link would
    // otherwise read as Missing and be written through.
    if (info.isSymLink())
        return LocalKind::Link;
    if (!info.exists())
        return LocalKind::Missing;
    if (info.isDir())
        return LocalKind::Folder;
    return info.isFile() ? LocalKind::File : LocalKind::Other;
}

// encodeName converts the paths to the local file-name encoding for the C call.
bool renameOver(const QString &from, const QString &to)
{
    // rename(2) replaces the target's directory entry in one step and never follows a link there.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

RemoteDownload::RemoteDownload(RemoteServer &server, RemoteFolderSource &source, const AbortFlag &abortFlag,
                               LogSink &log)
    : m_server(server), m_source(source), m_abortFlag(abortFlag), m_log(log)
{
}

bool RemoteDownload::mayGoOn() const
{
    return !m_abortFlag.isSet() && m_server.isConnected();
}

void RemoteDownload::refuseName(const QString &serverPath, DownloadReport &report)
{
    // Counted in namesRefused rather than as a failure, so the rest goes on. The path is escaped
    // for the log.
    ++report.namesRefused;
    m_log.writeToLog(QStringLiteral("! Kein zulässiger lokaler Name, übergangen: ")
                     + downloadpaths::shownName(serverPath));
}

void RemoteDownload::note(Fetched fetched, const QString &localPath, DownloadReport &report)
{
    switch (fetched) {
    // A replaced file counts both as replaced and as done.
    case Fetched::Replaced:
        ++report.filesReplaced;
        [[fallthrough]];
    case Fetched::Written:
        ++report.filesDone;
        // The bytes are the local file's size after the transfer, which includes the earlier part
        // of a continued file.
        report.bytes += QFileInfo(localPath).size();
        report.localFiles.append(localPath);
        break;
    case Fetched::Skipped:
        ++report.filesSkipped;
        break;
    case Fetched::Failed:
        ++report.filesFailed;
        // stopped is set only when the abort flag or a lost connection now prevents going on, not
        // merely because this one file failed.
        report.stopped = report.stopped || !mayGoOn();
        break;
    }
}

DownloadReport RemoteDownload::downloadFile(const QString &serverPath, qint64 size, const QString &targetFolder,
                                            const QString &dateText)
{
    DownloadReport report;
    // A path that ends in "/" gives an empty name and is refused.
    const QString name = downloadpaths::lastPart(serverPath);
    if (!downloadpaths::isUsableLocalName(name)) {
        refuseName(serverPath, report);
        return report;
    }
    const QString inside = QDir::cleanPath(QDir(targetFolder).absolutePath());
    // Example: "/www/a.htm" into "/home/u/dl" gives "/home/u/dl/a.htm". A target of "/" gives
    // "/a.htm" without a doubled slash.
    const QString localPath = inside == QLatin1String("/") ? u'/' + name : inside + u'/' + name;
    note(fetch(serverPath, FileFacts::fromListing(size, dateText), localPath, inside), localPath, report);
    return report;
}

DownloadReport RemoteDownload::downloadFileTo(const QString &serverPath, qint64 size, const QString &localPath,
                                              const QString &insideFolder)
{
    DownloadReport report;
    const QString inside = QDir::cleanPath(QDir(insideFolder).absolutePath());
    const QString target = QDir::cleanPath(QDir(localPath).absolutePath());
    const QString prefix = inside.endsWith(u'/') ? inside : inside + u'/';
    // Both paths are cleaned first, so ".." parts are resolved before the test: "/home/u/dl/../x"
    // becomes "/home/u/x" and is refused. The chosen folder itself is refused as well.
    if (!target.startsWith(prefix) || target.size() == prefix.size()) {
        ++report.filesFailed;
        m_log.writeToLog(QStringLiteral("! Lokales Ziel liegt nicht im gewählten Ordner: ") + downloadpaths::shownName(localPath));
        return report;
    }
    // No listing date is passed, so the server time is unknown to the overwrite question.
    note(fetch(serverPath, FileFacts::fromListing(size, QString()), target, inside), target, report);
    return report;
}

DownloadReport RemoteDownload::downloadFolder(const QString &serverFolder, const QString &targetFolder)
{
    return downloadTree(serverFolder, targetFolder, true);
}

DownloadReport RemoteDownload::downloadFolderContents(const QString &serverFolder, const QString &targetFolder)
{
    return downloadTree(serverFolder, targetFolder, false);
}

DownloadReport RemoteDownload::downloadTree(const QString &serverFolder, const QString &targetFolder, bool intoOwnFolder)
{
    DownloadReport report;
    const QString root = RemoteTreeWalk::rootOf(serverFolder);
    QString destination = QDir::cleanPath(QDir(targetFolder).absolutePath());
    const QString inside = destination;
    // Example: root "/www/site" into "/home/u/dl" gives the destination "/home/u/dl/site". inside
    // stays the chosen folder, so makeFolders may create the new subfolder. The root "/" has no
    // name, so its contents go straight into the chosen folder.
    if (intoOwnFolder && root != QLatin1String("/")) {
        const QString name = downloadpaths::lastPart(root);
        if (!downloadpaths::isUsableLocalName(name)) {
            refuseName(root, report);
            return report;
        }
        destination = (destination == QLatin1String("/") ? QString() : destination) + u'/' + name;
    }
    // When the destination cannot be made, nothing is walked or fetched and one failure is
    // counted.
    if (!makeFolders(inside, destination)) {
        ++report.filesFailed;
        return report;
    }

    RemoteTreeWalk walk(m_source, m_abortFlag, m_log);
    const RemoteTree tree = walk.walk(root, QString(), WalkMode::Collect);
    // An incomplete walk still downloads what was seen, but the report marks the download as
    // stopped.
    report.stopped = !tree.complete;
    report.foldersSkipped = int(tree.skippedFolders.size());
    report.linesSkipped = tree.skippedLines;
    // The hook receives the tree's total size before any file is fetched.
    if (m_treeSizeHook)
        m_treeSizeHook(tree.totalSize);

    // The folders first, so that empty ones come back too.
    for (const QString &folder : tree.folders) {
        // localPathBelow gives nothing for the root itself, which would otherwise be counted as a
        // refused name.
        if (folder == tree.root)
            continue;
        const std::optional<QString> localFolder = downloadpaths::localPathBelow(destination, tree.root, folder);
        if (!localFolder) {
            refuseName(folder, report);
            continue;
        }
        // A folder that cannot be made counts as a file failure; fetch tries the folder again for
        // each of its files.
        if (!makeFolders(inside, *localFolder))
            ++report.filesFailed;
    }
    for (const RemoteFile &file : tree.files) {
        // Checked before each file, so a stop leaves the remaining files uncounted.
        if (!mayGoOn()) {
            report.stopped = true;
            break;
        }
        const std::optional<QString> localPath = downloadpaths::localPathBelow(destination, tree.root, file.path);
        if (!localPath) {
            refuseName(file.path, report);
            continue;
        }
        const Fetched fetched = fetch(file.path, FileFacts::fromListing(file.size, file.dateText), *localPath, inside);
        // A failure inside a tree is counted; whether the walk goes on is decided above.
        if (fetched == Fetched::Failed)
            ++report.filesFailed;
        else
            note(fetched, *localPath, report);
    }
    return report;
}

bool RemoteDownload::makeFolders(const QString &insideFolder, const QString &folder)
{
    // The chosen folder is the user's own and may itself be a link; below it nothing may be.
    if (!QDir().mkpath(insideFolder))
        return false;
    if (folder == insideFolder)
        return true;
    const QString prefix = insideFolder.endsWith(u'/') ? insideFolder : insideFolder + u'/';
    // A folder outside insideFolder is refused even if it could be created.
    if (!folder.startsWith(prefix))
        return false;
    QString current = insideFolder;
    // The walk goes down component by component from insideFolder. An empty component from a
    // doubled slash fails the name test.
    for (const QString &part : folder.mid(prefix.size()).split(u'/')) {
        if (!downloadpaths::isUsableLocalName(part))
            return false;
        current = current.endsWith(u'/') ? current + part : current + u'/' + part;
        LocalKind kind = kindOf(current);
        if (kind == LocalKind::Missing) {
            // Instead of relying on mkdir's result, the kind is read again. Only an actual folder
            // lets the walk go deeper, whether it was made here or appeared in the meantime.
            QDir().mkdir(current);
            kind = kindOf(current);
        }
        if (kind != LocalKind::Folder) {
            m_log.writeToLog(QStringLiteral("! Lokaler Ordner nicht nutzbar (symbolischer Link oder kein Ordner): ")
                             + downloadpaths::shownName(current));
            return false;
        }
    }
    return true;
}

RemoteDownload::Fetched RemoteDownload::fetch(const QString &serverPath, const FileFacts &server,
                                              const QString &localPath, const QString &insideFolder)
{
    // The parent folder is made and vetted first, so no component above the file is a link.
    const QString folder = QFileInfo(localPath).path();
    if (!makeFolders(insideFolder, folder))
        return Fetched::Failed;
    const QString partial = downloadpaths::partialFileOf(localPath);
    QStringList checked{localPath};
    // When partial files are used, the partial file beside the target is checked too, because it
    // is written and then renamed.
    if (m_usesPartialFiles)
        checked.append(partial);
    for (const QString &path : std::as_const(checked)) {
        const LocalKind kind = kindOf(path);
        if (kind != LocalKind::Missing && kind != LocalKind::File) {
            m_log.writeToLog(QStringLiteral("! Lokales Ziel ist ein symbolischer Link oder keine Datei: ")
                             + downloadpaths::shownName(path));
            return Fetched::Failed;
        }
    }

    const bool exists = kindOf(localPath) == LocalKind::File;
    const qint64 localSize = exists ? QFileInfo(localPath).size() : -1;
    // Example: a local file of 1000 bytes against a server file of 3000 is continued without a
    // question. A local file as long as a known server size, or longer, is treated as a
    // replacement instead. An empty local file never continues.
    const bool continues =
        m_continuesShorterFiles && localSize > 0 && (server.size < 0 || localSize < server.size);
    // Without a replace policy, an existing file is replaced without a question.
    if (exists && !continues && m_replacePolicy) {
        const OverwriteQuestion question(TransferDirection::Download, downloadpaths::shownName(QFileInfo(localPath).fileName()),
                                         FileFacts::ofLocalFile(localPath), server);
        if (!m_replacePolicy->mayReplace(question)) {
            m_log.writeToLog(QStringLiteral("+ Nicht ersetzt, die lokale Datei bleibt: ")
                             + downloadpaths::shownName(localPath));
            return Fetched::Skipped;
        }
    }
    const bool complete = m_usesPartialFiles ? fetchThroughPartialFile(serverPath, server.size, localPath, continues)
                                             : fetchStraight(serverPath, server.size, localPath, continues);
    if (!complete)
        return Fetched::Failed;
    // A continued file counts as Written rather than Replaced, since its earlier part is kept.
    return exists && !continues ? Fetched::Replaced : Fetched::Written;
}

bool RemoteDownload::fetchThroughPartialFile(const QString &serverPath, qint64 size, const QString &localPath,
                                             bool continues)
{
    const QString partial = downloadpaths::partialFileOf(localPath);
    // A shorter local copy to be continued becomes the partial file; it is copied, not moved, so
    // the local file stays whole when the rest does not arrive.
    if (continues && kindOf(partial) == LocalKind::Missing)
        QFile::copy(localPath, partial);

    // A partial file of an earlier attempt is continued; one longer than the file is not.
    const qint64 present = kindOf(partial) == LocalKind::File ? QFileInfo(partial).size() : -1;
    // A partial file that already has the known size needs no transfer and goes straight to the
    // rename.
    const bool complete = size >= 0 && present == size;
    if (!complete) {
        DownloadOptions options;
        // With an unknown size, any nonempty partial file is resumed; an empty or missing one is
        // fetched from the start.
        if (present > 0 && (size < 0 || present < size)) {
            options.resume = true;
            options.resumeAt = present;
        }
        const TransferResult result = m_server.download(serverPath, partial, options);
        if (!result.ok()) {
            // An empty partial file holds nothing worth continuing and is removed; a nonempty one
            // stays for the next attempt.
            if (QFileInfo(partial).size() == 0)
                QFile::remove(partial);
            else
                m_log.writeToLog(QStringLiteral("! Download unvollständig, der Rest folgt beim nächsten Mal: ")
                                 + downloadpaths::shownName(serverPath));
            return false;
        }
    }
    if (kindOf(partial) != LocalKind::File)
        return false;
    const qint64 arrived = QFileInfo(partial).size();
    // When the size is unknown, whatever arrived is accepted.
    if (size >= 0 && arrived != size) {
        m_log.writeToLog(QStringLiteral("! Download unvollständig (%1 von %2 Bytes): ").arg(arrived).arg(size)
                         + downloadpaths::shownName(serverPath));
        return false;
    }
    // The target is tested again just before the rename, because it may have become a link since
    // fetch checked it.
    if (kindOf(localPath) == LocalKind::Link || !renameOver(partial, localPath)) {
        m_log.writeToLog(QStringLiteral("! Datei konnte nicht an ihren Platz gelegt werden: ")
                         + downloadpaths::shownName(localPath));
        return false;
    }
    return true;
}

bool RemoteDownload::fetchStraight(const QString &serverPath, qint64 size, const QString &localPath, bool continues)
{
    DownloadOptions options;
    // The transfer resumes at the local file's current size.
    if (continues) {
        options.resume = true;
        options.resumeAt = QFileInfo(localPath).size();
    }
    // Recorded before the transfer, so a failed download removes only a file it created itself,
    // and only while that file is empty.
    const bool existed = kindOf(localPath) == LocalKind::File;
    const TransferResult result = m_server.download(serverPath, localPath, options);
    const qint64 arrived = kindOf(localPath) == LocalKind::File ? QFileInfo(localPath).size() : -1;
    if (!result.ok()) {
        if (!existed && arrived == 0)
            QFile::remove(localPath);
        else if (arrived >= 0)
            m_log.writeToLog(QStringLiteral("! Download abgebrochen, die lokale Datei ist unvollständig: ")
                             + downloadpaths::shownName(localPath));
        return false;
    }
    // With an unknown size, any length is accepted.
    if (size >= 0 && arrived != size) {
        m_log.writeToLog(QStringLiteral("! Download unvollständig (%1 von %2 Bytes): ").arg(arrived).arg(size)
                         + downloadpaths::shownName(serverPath));
        return false;
    }
    return true;
}

} // namespace loftwing
