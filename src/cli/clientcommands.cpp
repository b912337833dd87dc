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
#include "core/ftp/ftpclient.h"
#include "core/ftp/listingparser.h"
#include "core/remote/remotelisting.h"
#include "core/transfer/ftpsession.h"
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
struct ServerSession
{
    CliTextPrompt prompt;
    std::unique_ptr<SessionAssembly> assembly;
    int failure = exitcode::Success;

    ServerSession(Context &context, const QString &argument)
    {
        const QString name = context.existingProject(argument);
        if (name.isEmpty() || !ProjectLoader(context.workspace(), context.messages()).loadProjectSettings(name)) {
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
    ~ServerSession()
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
    ServerSession server(context, arguments.first());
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
    ServerSession server(context, arguments.first());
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
                                 : download.downloadFile(path, found->size, target);
    }
    watched.finish();
    reader->finish();

    out() << report.filesDone << " Dateien mit " << textforms::sizeWithUnit(report.bytes) << " empfangen";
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
    };
}

} // namespace loftwing::cli
