// The server side of a project from the command line: the parsed listing of a server folder
// (ls) and the download of a file or a whole folder tree (get).
#include "cli/clitextprompt.h"
#include "cli/commandline.h"
#include "cli/context.h"
#include "cli/downloadprogress.h"
#include "cli/output.h"
#include "core/base/textforms.h"
#include "core/client/downloadpaths.h"
#include "core/client/remotedownload.h"
#include "core/client/remotetreewalk.h"
#include "core/client/serververification.h"
#include "core/filelist/changecheck.h"
#include "core/filelist/filelist.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectlock.h"
#include "core/transfer/serververifier.h"
#include "core/ftp/ftpclient.h"
#include "core/ftp/listingparser.h"
#include "core/remote/remotelisting.h"
#include "core/transfer/serversession.h"
#include "core/transfer/sessiondisplay.h"
#include "core/transfer/transferprogress.h"
#include "core/workspace/projectloader.h"
#include "core/workspace/sessionassembly.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

namespace loftwing::cli {

namespace {

// A logged-in session with the named project's settings, or the exit code why there is none.
struct ProjectConnection
{
    CliTextPrompt prompt;
    std::unique_ptr<SessionAssembly> assembly;
    int failure = exitcode::Success;

    // withList: the project's file list is loaded too.
    ProjectConnection(Context &context, const QString &argument, bool withList = false)
    {
        const QString name = context.existingProject(argument);
        ProjectLoader loader(context.workspace(), context.messages());
        if (withList)
            loader.loadFileList(name, false);
        if (name.isEmpty() || (withList ? context.workspace().currentProject().isEmpty() : !loader.loadProjectSettings(name))) {
            failure = exitcode::ProjectUnavailable;
            return;
        }
        assembly = std::make_unique<SessionAssembly>(context.workspace(), context.messages(), prompt);
        assembly->display().setWindowCaption(QStringLiteral("loftwing-cli"));
        assembly->session().connectToServer();
        if (!assembly->session().isLoggedIn() || !assembly->session().engine().connected()) {
            assembly->dropConnection();
            failure = exitcode::NoConnection;
        }
    }
    ~ProjectConnection()
    {
        if (assembly && failure == exitcode::Success)
            assembly->quit();
    }

    // A server path as the server knows it: relative ones are taken from the login folder.
    QString absolute(const QString &path) const
    {
        if (path.startsWith(u'/'))
            return path;
        return assembly->session().loginFolder() + path;
    }
};

// Takes --verbose out of the arguments: with it the whole session log is printed, without it
// only the error lines.
Context::LogEcho takeLogEcho(QStringList &arguments)
{
    return arguments.removeAll(QStringLiteral("--verbose")) > 0 ? Context::LogEcho::Everything
                                                                 : Context::LogEcho::ErrorsOnly;
}

QChar typeLetter(const ListingEntry &entry)
{
    if (entry.isLink)
        return u'l';
    return entry.isFolder ? u'd' : u'f';
}

int lsCommand(Context &context, QStringList arguments)
{
    const Context::LogEcho echo = takeLogEcho(arguments);
    if (arguments.isEmpty() || arguments.size() > 2) {
        err() << "ls: ein Projektname und wahlweise ein Ordner auf dem Server erwartet" << Qt::endl;
        return exitcode::Usage;
    }
    context.echoLog(echo);
    ProjectConnection server(context, arguments.first());
    if (server.failure != exitcode::Success)
        return server.failure;

    const QString folder = arguments.size() == 2 ? server.absolute(arguments.at(1))
                                                 : server.assembly->session().loginFolder();
    const std::unique_ptr<RemoteFolderSource> reader =
        server.assembly->session().server().folderReader({context.workspace().project().config.listAll, false});
    const std::optional<ListingReadResult> listing = reader->listFolder(folder);
    if (!listing) {
        err() << "ls: der Ordner " << downloadpaths::shownName(folder) << " lässt sich nicht lesen" << Qt::endl;
        return exitcode::Failed;
    }
    for (const QString &line : listing->unrecognisedLines)
        err() << "Directory Stuktur nicht erkannt!: " << downloadpaths::shownName(line) << Qt::endl;
    for (const QString &line : listing->sizeErrorLines)
        err() << ftp::sizeErrorText(line) << Qt::endl;
    for (const ListingEntry &entry : listing->entries) {
        if (entry.name == QLatin1String(".") || entry.name == QLatin1String(".."))
            continue;
        out() << typeLetter(entry) << '\t' << (entry.size >= 0 ? QString::number(entry.size) : QStringLiteral("-"))
              << '\t' << ftp::isoDateText(entry.dateText) << '\t' << entry.attributes << '\t'
              << downloadpaths::shownName(entry.name) << '\n';
    }
    out().flush();
    return listing->sizeErrorLines.isEmpty() ? exitcode::Success : exitcode::Failed;
}

int getCommand(Context &context, QStringList arguments)
{
    const Context::LogEcho echo = takeLogEcho(arguments);
    if (arguments.size() != 3) {
        err() << "get: Projektname, Pfad auf dem Server und lokaler Ordner erwartet" << Qt::endl;
        return exitcode::Usage;
    }
    const QString target = QDir(arguments.at(2)).absolutePath();
    if (QFileInfo(target).exists() && !QFileInfo(target).isDir()) {
        err() << "get: " << target << " ist kein Ordner" << Qt::endl;
        return exitcode::Usage;
    }
    context.echoLog(echo);
    ProjectConnection server(context, arguments.first());
    if (server.failure != exitcode::Success)
        return server.failure;

    Workspace &workspace = context.workspace();
    RemoteServer &remote = server.assembly->session().server();
    const std::unique_ptr<RemoteFolderSource> reader = remote.folderReader({workspace.project().config.listAll, false});
    // The downloads pass the progress line on their way; the bytes to come are the file's size
    // or, for a folder, the size of its tree once it was walked.
    TransferProgress &bytes = server.assembly->progress();
    DownloadProgress watched(remote, bytes);
    context.showProgress([&watched] { return watched.state(); });
    // Gone before watched is, on every way out: the session's QUIT still waits afterwards.
    const auto endProgress = qScopeGuard([&context] { context.endProgress(); });
    RemoteDownload download(watched, *reader, workspace.abortFlag(), workspace);
    download.setTreeSizeHook([&bytes](qint64 size) { bytes.totalBytes += size; });
    download.setUsesPartialFiles(!workspace.project().config.noTempFiles);
    // An explicit command: local files of the same name are replaced without a question, and
    // the summary says how many.

    // What the path names, from the listing of its folder.
    const QString path = RemoteTreeWalk::rootOf(server.absolute(arguments.at(1)));
    DownloadReport report;
    if (path == QLatin1String("/")) {
        report = download.downloadFolder(path, target);
    } else {
        const QString parent = path.left(path.lastIndexOf(u'/'));
        const QString name = downloadpaths::lastPart(path);
        const std::optional<ListingReadResult> listing = reader->listFolder(parent.isEmpty() ? QStringLiteral("/") : parent);
        const ListingEntry *found = nullptr;
        if (listing) {
            for (const ListingEntry &entry : listing->entries) {
                if (entry.name == name) {
                    found = &entry;
                    break;
                }
            }
        }
        if (!found) {
            err() << "get: " << downloadpaths::shownName(path) << " gibt es auf dem Server nicht" << Qt::endl;
            return exitcode::Failed;
        }
        if (!found->isFolder) {
            watched.setFilesTotal(1);
            bytes.totalBytes = std::max<qint64>(found->size, 0);
        }
        report = found->isFolder ? download.downloadFolder(path, target)
                                 : download.downloadFile(path, found->size, target, found->dateText);
    }
    watched.finish();
    reader->finish();

    out() << report.filesDone << " Dateien mit " << textforms::sizeWithUnit(report.bytes) << " empfangen";
    if (report.filesReplaced > 0)
        out() << ", " << report.filesReplaced << " lokale Dateien ersetzt";
    if (report.filesFailed > 0)
        out() << ", " << report.filesFailed << " fehlgeschlagen";
    if (report.namesRefused > 0)
        out() << ", " << report.namesRefused << " Namen abgelehnt";
    if (report.foldersSkipped > 0)
        out() << ", " << report.foldersSkipped << " Ordner übergangen";
    if (report.linesSkipped > 0)
        out() << ", " << report.linesSkipped << " Zeilen der Ordnerlisten nicht lesbar";
    if (report.stopped)
        out() << ", abgebrochen";
    out() << Qt::endl;
    if (!remote.isConnected())
        return exitcode::NoConnection;
    return report.ok() ? exitcode::Success : exitcode::Failed;
}

int verifyCommand(Context &context, QStringList arguments)
{
    const Context::LogEcho echo = takeLogEcho(arguments);
    const bool mark = arguments.removeAll(QStringLiteral("--mark")) > 0;
    const int connections = takeParallelTransfers(arguments);
    if (connections < 0) {
        err() << "verify: --parallel erwartet eine Zahl von " << projectfields::kMinimumParallelTransfers << " bis "
              << projectfields::kMaximumParallelTransfers << Qt::endl;
        return exitcode::Usage;
    }
    if (arguments.size() != 1 || arguments.first().startsWith(u'-')) {
        err() << "verify: genau ein Projektname erwartet, dazu wahlweise --mark und --parallel N" << Qt::endl;
        return exitcode::Usage;
    }
    // Marking changes the list: nobody else may hold it meanwhile.
    std::optional<ProjectLock> lock;
    if (mark) {
        lock.emplace(arguments.first());
        if (!lock->isLocked()) {
            err() << lock->busyMessage() << Qt::endl;
            return exitcode::ProjectUnavailable;
        }
    }
    context.echoLog(echo);
    ProjectConnection server(context, arguments.first(), true);
    if (server.failure != exitcode::Success)
        return server.failure;

    Workspace &workspace = context.workspace();
    ServerSession &session = server.assembly->session();
    const std::optional<ServerCheck> check =
        ServerVerifier(session, workspace.transferContext(), workspace.fileList(), connections).run();
    if (!check)
        return exitcode::NoConnection;
    const VerificationReport &report = check->report;
    const RemoteTree &tree = check->tree;
    for (const VerificationFinding &finding : report.findings) {
        out() << findingWord(finding.kind) << '\t' << downloadpaths::shownName(finding.serverPath);
        if (finding.kind == VerificationFinding::Kind::SizeDiffers)
            out() << '\t' << finding.localSize << '\t' << finding.serverSize;
        else if (finding.kind == VerificationFinding::Kind::ChangedOnServer)
            out() << '\t' << ftp::isoDateText(finding.serverDate);
        out() << '\n';
    }
    using Kind = VerificationFinding::Kind;
    out() << report.count(Kind::Missing) << " fehlen, " << report.count(Kind::SizeDiffers) << " andere Größe, "
          << report.count(Kind::ChangedOnServer) << " auf dem Server geändert, " << report.count(Kind::Unknown)
          << " unbekannt; " << report.comparedEntries << " Dateien der Liste geprüft, " << report.serverFiles
          << " Dateien auf dem Server";
    if (!tree.skippedFolders.isEmpty())
        out() << ", " << tree.skippedFolders.size() << " Ordner übergangen";
    if (!tree.complete)
        out() << ", nicht vollständig";
    out() << Qt::endl;

    if (mark) {
        const int marked = markForSending(workspace.fileList(), report);
        ChangeCheck(workspace.listUpdateContext(), context.messages()).refreshStates();
        if (workspace.fileList().hasUnsavedChanges() && !ProjectLoader(workspace, context.messages()).saveFileList(*lock))
            return exitcode::Failed;
        out() << marked << " Dateien zum Senden markiert" << Qt::endl;
    }
    if (!session.engine().connected())
        return exitcode::NoConnection;
    return check->clean() ? exitcode::Success : exitcode::Failed;
}

} // namespace

QList<Command> clientCommands()
{
    return {
        {"ls", "ls NAME [ORDNER] [--verbose]",
         "Inhalt eines Ordners auf dem Server (ohne ORDNER der Server-Ordner des Projekts): Typ (d/f/l), Größe in "
         "Bytes, geändert, Rechte, Name; durch Tabulatoren getrennt",
         lsCommand},
        {"get", "get NAME SERVERPFAD ORDNER [--verbose]",
         "Lädt eine Datei oder einen ganzen Ordner (mit Unterordnern, als ORDNER/Name; \"/\" direkt in ORDNER) vom "
         "Server; ein abgebrochener Download wird fortgesetzt",
         getCommand},
        {"verify", "verify NAME [--mark] [--parallel N] [--verbose]",
         "Vergleicht die Dateiliste mit dem Server: fehlt, Größe (lokal, Server), geändert (auf dem Server nach dem "
         "Senden), unbekannt (nur auf dem Server, wird nie gelöscht); mit --mark werden fehlende und abweichende "
         "Dateien zum Senden markiert; die Ordner werden über so viele Verbindungen gelesen wie bei "
         "\"Parallele Übertragungen\" eingestellt, mit --parallel über N",
         verifyCommand},
    };
}

} // namespace loftwing::cli
