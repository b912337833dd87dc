// The commands that create, change and show projects and their file lists.

#include "cli/commandline.h"
#include "cli/context.h"
#include "cli/output.h"
#include "core/filelist/exclusionsettings.h"
#include "core/filelist/liststream.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectconfig.h"
#include "core/projects/projectfieldcorrections.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectlock.h"
#include "core/projects/projectnames.h"
#include "core/projects/projectpasswords.h"
#include "core/projects/projectstore.h"
#include "core/workspace/storedfilelist.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace loftwing::cli {

namespace {

int usage(const QString &text)
{
    err() << text << Qt::endl;
    return exitcode::Usage;
}

// A key file as it is stored: "~/" is the home folder and a relative path is taken from the
// current folder, so that the stored path holds wherever the program runs; empty stays empty.
QString storedKeyFile(const QString &typed)
{
    if (typed.isEmpty())
        return typed;
    QString path = typed;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The value a field stores, or why it cannot: checked and normalised by the dialogs' rules.
bool applyField(ProjectSettings &settings, const QString &key, const QString &value, QString *problem)
{
    // The exclusions take the normal form of the exclusion editor.
    if (!exclusionsettings::keyOf(key).isEmpty()) {
        *problem = exclusionsettings::storeTyped(settings, key, value);
        return problem->isEmpty();
    }
    // "keyfile" is the short name of the stored "SshKeyFile".
    const bool keyFile = key.compare(QLatin1String("keyfile"), Qt::CaseInsensitive) == 0;
    const projectfields::Field *field = projectfields::field(keyFile ? QStringLiteral("SshKeyFile") : key);
    if (!field) {
        *problem = QStringLiteral("Unbekannte Einstellung: %1").arg(key);
        return false;
    }
    if (field->secret) {
        *problem = QStringLiteral("%1: Kennwörter nur über --password-stdin %1 angeben").arg(QLatin1String(field->key));
        return false;
    }
    QString text = value.trimmed();
    if (QLatin1String(field->key) == QLatin1String("root")) {
        // The message of the project dialogs, its line breaks made for a terminal.
        *problem = fieldcorrections::rootFolderProblem(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (!problem->isEmpty())
            return false;
        text = fieldcorrections::storedRootFolder(text);
    }
    if (QLatin1String(field->key) == QLatin1String("SshKeyFile"))
        text = storedKeyFile(text);
    // The corrections the dialogs make when a field is left (a port of 20 or less becomes 21, a
    // time limit below 10 becomes 10, ...), so that both store the same value. An empty value
    // still clears the setting.
    if (!text.isEmpty())
        text = fieldcorrections::corrected(QLatin1String(field->key), text);
    const QString name = QLatin1String(field->key);
    *problem = projectfields::problem(name, text);
    if (!problem->isEmpty())
        return false;
    settings.setString(name, projectfields::normalised(name, text));
    return true;
}

// Options of "new" and "set": KEY=VALUE pairs, named options that stand for keys, and the key
// whose password is read from standard input.
struct ChangeRequest
{
    QList<QPair<QString, QString>> values;
    QString secretKey;
};

bool parseChanges(const QStringList &arguments, ChangeRequest &request, QString *problem)
{
    static const QList<QPair<QString, QString>> options = {
        {QStringLiteral("--root"), QStringLiteral("root")},   {QStringLiteral("--host"), QStringLiteral("url")},
        {QStringLiteral("--user"), QStringLiteral("user")},   {QStringLiteral("--port"), QStringLiteral("port")},
        {QStringLiteral("--dir"), QStringLiteral("dir")},     {QStringLiteral("--type"), QStringLiteral("usever")},
        {QStringLiteral("--ssl"), QStringLiteral("SSLType")}, {QStringLiteral("--parallel"), QStringLiteral("parallel")},
        {QStringLiteral("--protocol"), QStringLiteral("Protocol")},
        {QStringLiteral("--keyfile"), QStringLiteral("SshKeyFile")},
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--password-stdin")) {
            request.secretKey = QStringLiteral("pw");
            if (i + 1 < arguments.size() && ProjectPasswords::keys().contains(arguments.at(i + 1), Qt::CaseInsensitive))
                request.secretKey = projectfields::field(arguments.at(++i))->key;
            continue;
        }
        bool matched = false;
        for (const auto &[option, key] : options) {
            if (argument == option) {
                if (i + 1 >= arguments.size()) {
                    *problem = QStringLiteral("%1: Wert fehlt").arg(option);
                    return false;
                }
                request.values.append({key, arguments.at(++i)});
                matched = true;
            }
        }
        if (matched)
            continue;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals <= 0 || argument.startsWith(QLatin1Char('-'))) {
            *problem = QStringLiteral("Unbekannte Angabe: %1").arg(argument);
            return false;
        }
        request.values.append({argument.left(equals), argument.mid(equals + 1)});
    }
    return true;
}

bool names(const ChangeRequest &request, const char *key)
{
    return std::any_of(request.values.cbegin(), request.values.cend(), [key](const auto &pair) {
        return pair.first.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
    });
}

bool applyChanges(Context &context, ProjectSettings &settings, const ChangeRequest &request, QString *problem)
{
    for (const auto &[key, value] : request.values) {
        if (!applyField(settings, key, value, problem))
            return false;
    }
    // A chosen protocol brings its usual port along, as in the project manager, unless a port
    // is given too.
    if (names(request, "Protocol") && !names(request, "port")) {
        const ServerProtocol protocol = serverProtocolOf(settings.getInteger(QStringLiteral("Protocol"), 0));
        const int port = int(settings.getInteger(QStringLiteral("port"), 21));
        const int proposed = projectfields::portForProtocol(protocol, port);
        if (proposed != port)
            settings.setInteger(QStringLiteral("port"), proposed);
    }
    if (!request.secretKey.isEmpty()) {
        const QString password = readSecretLine();
        settings.setString(request.secretKey,
                           password.isEmpty() ? QString()
                                              : PasswordProtection::fromSettings(context.settings()).protect(password));
    }
    return true;
}

int listProjects(Context &context, const QStringList &arguments)
{
    if (!arguments.isEmpty())
        return usage(QStringLiteral("projects: keine weiteren Angaben erwartet"));
    for (const QString &name : ProjectStore(context.settings()).names())
        out() << name << '\n';
    return exitcode::Success;
}

int newProject(Context &context, const QStringList &arguments)
{
    if (arguments.isEmpty() || arguments.first().startsWith(QLatin1Char('-')))
        return usage(QStringLiteral("new: der Name des Projekts fehlt"));
    const QString name = arguments.first().trimmed();
    ProjectStore store(context.settings());
    const QString nameProblem = projectnames::problem(name, store.names(), true);
    if (!nameProblem.isEmpty())
        return usage(nameProblem);

    ChangeRequest request;
    QString problem;
    if (!parseChanges(arguments.mid(1), request, &problem))
        return usage(problem);
    for (const char *required : {"root", "url", "user"}) {
        if (!names(request, required))
            return usage(QStringLiteral("new: %1 fehlt (--root, --host und --user sind nötig)").arg(QLatin1String(required)));
    }
    ProjectSettings settings = projectfields::newProjectSettings();
    if (!applyChanges(context, settings, request, &problem))
        return usage(problem);
    QString keyringProblem;
    if (!store.create(name, settings, &problem, &keyringProblem)) {
        err() << problem << Qt::endl;
        return exitcode::Failed;
    }
    if (!keyringProblem.isEmpty())
        err() << keyringProblem << Qt::endl;
    // An empty file list, so that loading the project (in the window or in an automatic run)
    // does not stop at a missing list.
    if (!store.writeList(name, liststream::write({}, liststream::ColumnWidths{}), &problem)) {
        err() << "Die Dateiliste zum Projekt " << name << " konnte nicht gespeichert werden: " << problem << Qt::endl;
        return exitcode::Failed;
    }
    out() << "Projekt " << name << " angelegt.\n";
    return exitcode::Success;
}

int setProject(Context &context, const QStringList &arguments)
{
    if (arguments.isEmpty())
        return usage(QStringLiteral("set: der Name des Projekts fehlt"));
    const QString name = context.existingProject(arguments.first());
    if (name.isEmpty())
        return exitcode::ProjectUnavailable;
    ChangeRequest request;
    QString problem;
    if (!parseChanges(arguments.mid(1), request, &problem))
        return usage(problem);

    const ProjectLock lock(name);
    if (!lock.isLocked()) {
        err() << lock.busyMessage() << Qt::endl;
        return exitcode::ProjectUnavailable;
    }
    ProjectStore store(context.settings());
    ProjectStore::SettingsRead read = store.readSettings(name);
    if (read.status != ProjectContainer::Status::Ok) {
        err() << "Die Projektdatei " << name << " konnte nicht gelesen werden" << Qt::endl;
        return exitcode::Failed;
    }
    // Saving without a password the keyring could not give would remove it there.
    if (!read.keyringProblem.isEmpty()) {
        err() << read.keyringProblem << "\nNichts wurde geändert." << Qt::endl;
        return exitcode::Failed;
    }
    ProjectSettings &settings = read.settings;
    const ProjectSettings before = settings;
    if (!applyChanges(context, settings, request, &problem))
        return usage(problem);
    projectfields::forgetServerFindingsOnNewServer(before, settings);
    QString keyringProblem;
    if (!store.writeSettings(name, settings, &problem, &keyringProblem)) {
        err() << "Die Projektdatei " << name << " konnte nicht gespeichert werden: " << problem << Qt::endl;
        return exitcode::Failed;
    }
    if (!keyringProblem.isEmpty())
        err() << keyringProblem << Qt::endl;
    return exitcode::Success;
}

int showProject(Context &context, const QStringList &arguments)
{
    if (arguments.size() != 1)
        return usage(QStringLiteral("show: genau ein Projektname erwartet"));
    const QString name = context.existingProject(arguments.first());
    if (name.isEmpty())
        return exitcode::ProjectUnavailable;
    const ProjectStore::SettingsRead read = ProjectStore(context.settings()).readSettings(name);
    if (read.status != ProjectContainer::Status::Ok) {
        err() << "Die Projektdatei " << name << " konnte nicht gelesen werden" << Qt::endl;
        return exitcode::Failed;
    }
    if (!read.keyringProblem.isEmpty())
        err() << read.keyringProblem << Qt::endl;
    const ProjectSettings &settings = read.settings;
    // The protocol and key file as the project reads them, also when the keys are missing.
    const bool sftp = serverProtocolOf(settings.getInteger(QStringLiteral("Protocol"), 0)) == ServerProtocol::Sftp;
    const QString keyFile = settings.getString(QStringLiteral("SshKeyFile"));
    out() << "Protokoll: " << (sftp ? "SFTP" : "FTP") << '\n';
    out() << "Schlüsseldatei: " << (keyFile.isEmpty() ? QStringLiteral("keine") : keyFile) << '\n';
    const bool keyring = ProjectPasswords(context.settings()).usesKeyring();
    for (const QString &key : ProjectPasswords::keys()) {
        out() << "Kennwort " << key << ": ";
        if (read.keyringPasswords.contains(key))
            out() << "im Schlüsselbund\n";
        else if (!settings.value(key).isEmpty())
            out() << "in der Projektdatei\n";
        else
            out() << (keyring ? "keines\n" : "keines in der Projektdatei (kein Schlüsselbund erreichbar)\n");
    }
    for (const QString &line : settings.lines()) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const bool secret = ProjectPasswords::keys().contains(key, Qt::CaseInsensitive);
        out() << (secret && !settings.value(key).isEmpty() ? key + QStringLiteral("=********") : line) << '\n';
    }
    return exitcode::Success;
}

int listFiles(Context &context, const QStringList &arguments)
{
    if (arguments.size() != 1)
        return usage(QStringLiteral("list: genau ein Projektname erwartet"));
    const QString name = context.existingProject(arguments.first());
    if (name.isEmpty())
        return exitcode::ProjectUnavailable;
    const StoredFileList stored = readStoredFileList(name);
    if (stored.status == ProjectContainer::Status::Missing)
        return exitcode::Success;
    if (stored.status != ProjectContainer::Status::Ok) {
        err() << "Die Dateiliste zum Projekt " << name << " konnte nicht gelesen werden" << Qt::endl;
        return exitcode::Failed;
    }
    const liststream::ReadResult &list = stored.list;
    for (const FileEntry &entry : list.entries) {
        out() << int(entry.state) << '\t' << entry.statusText << '\t' << entry.entryName << '\t' << entry.sizeText
              << '\t' << entry.modifiedText << '\t' << entry.sentText << '\t' << entry.transferText << '\n';
    }
    if (!list.ok) {
        err() << "Die Dateiliste zum Projekt " << name << "\n ist beschädigt und kann nicht gelesen werden" << Qt::endl;
        return exitcode::Failed;
    }
    return exitcode::Success;
}

} // namespace

QList<Command> projectCommands()
{
    return {
        {"projects", "projects", "die Namen aller Projekte, einer je Zeile", listProjects},
        {"new", "new NAME --root ORDNER --host SERVER --user NAME [--port N] [--dir D] [--type N] [--ssl N] [--parallel N] "
                "[--protocol ftp|sftp] [--keyfile DATEI] [--password-stdin] [SCHLÜSSEL=WERT ...]",
         "legt ein Projekt an; das Kennwort wird von der Standardeingabe gelesen", newProject},
        {"set", "set NAME [SCHLÜSSEL=WERT ...] [--password-stdin [pw|proxyPw|connPW]]",
         "ändert Einstellungen eines Projekts (auch protocol=ftp|sftp, das Port 21 und 22 mitwechselt, und "
         "keyfile=DATEI)",
         setProject},
        {"show", "show NAME",
         "zeigt Protokoll, Schlüsseldatei, wo die Kennwörter liegen (im Schlüsselbund oder in der Projektdatei) und "
         "die Einstellungen eines Projekts (Kennwörter verdeckt)",
         showProject},
        {"list", "list NAME",
         "zeigt die Dateiliste: Zustand, Status, Name, Größe, geändert, gesendet, Transfer (durch Tab getrennt)",
         listFiles},
    };
}

} // namespace loftwing::cli
