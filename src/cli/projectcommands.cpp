// The commands that create, change and show projects and their file lists.

#include "cli/commandline.h"
#include "cli/context.h"
#include "cli/output.h"
#include "core/filelist/exclusionsettings.h"
#include "core/filelist/liststream.h"
#include "core/projects/passwordprotection.h"
#include "core/projects/projectfieldcorrections.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectlock.h"
#include "core/projects/projectnames.h"
#include "core/projects/projectstore.h"

#include <algorithm>

namespace loftwing::cli {

namespace {

const QStringList kSecretKeys = {QStringLiteral("pw"), QStringLiteral("proxyPw"), QStringLiteral("connPW")};

int usage(const QString &text)
{
    err() << text << Qt::endl;
    return exitcode::Usage;
}

// The value a field stores, or why it cannot: checked and normalised by the dialogs' rules.
bool applyField(ProjectSettings &settings, const QString &key, const QString &value, QString *problem)
{
    // The exclusions take the normal form of the exclusion editor.
    if (!exclusionsettings::keyOf(key).isEmpty()) {
        *problem = exclusionsettings::storeTyped(settings, key, value);
        return problem->isEmpty();
    }
    const projectfields::Field *field = projectfields::field(key);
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
    // The corrections the dialogs make when a field is left (a port of 20 or less becomes 21, a
    // time limit below 10 becomes 10, ...), so that both store the same value. An empty value
    // still clears the setting.
    if (!text.isEmpty())
        text = fieldcorrections::corrected(QLatin1String(field->key), text);
    *problem = projectfields::problem(key, text);
    if (!problem->isEmpty())
        return false;
    settings.setString(QLatin1String(field->key), projectfields::normalised(key, text));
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
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--password-stdin")) {
            request.secretKey = QStringLiteral("pw");
            if (i + 1 < arguments.size() && kSecretKeys.contains(arguments.at(i + 1), Qt::CaseInsensitive))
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

bool applyChanges(Context &context, ProjectSettings &settings, const ChangeRequest &request, QString *problem)
{
    for (const auto &[key, value] : request.values) {
        if (!applyField(settings, key, value, problem))
            return false;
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
        const bool given = std::any_of(request.values.cbegin(), request.values.cend(), [&](const auto &pair) {
            return pair.first.compare(QLatin1String(required), Qt::CaseInsensitive) == 0;
        });
        if (!given)
            return usage(QStringLiteral("new: %1 fehlt (--root, --host und --user sind nötig)").arg(QLatin1String(required)));
    }
    ProjectSettings settings = projectfields::newProjectSettings();
    if (!applyChanges(context, settings, request, &problem))
        return usage(problem);
    if (!store.create(name, settings, &problem)) {
        err() << problem << Qt::endl;
        return exitcode::Failed;
    }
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
    const ProjectContainer::ReadResult container = store.readSettingsContainer(name);
    if (container.status != ProjectContainer::Status::Ok) {
        err() << "Die Projektdatei " << name << " konnte nicht gelesen werden" << Qt::endl;
        return exitcode::Failed;
    }
    ProjectSettings settings = ProjectSettings::fromBytes(container.data);
    if (!applyChanges(context, settings, request, &problem))
        return usage(problem);
    if (!store.writeSettings(name, settings, &problem)) {
        err() << "Die Projektdatei " << name << " konnte nicht gespeichert werden: " << problem << Qt::endl;
        return exitcode::Failed;
    }
    return exitcode::Success;
}

int showProject(Context &context, const QStringList &arguments)
{
    if (arguments.size() != 1)
        return usage(QStringLiteral("show: genau ein Projektname erwartet"));
    const QString name = context.existingProject(arguments.first());
    if (name.isEmpty())
        return exitcode::ProjectUnavailable;
    const ProjectContainer::ReadResult container = ProjectStore(context.settings()).readSettingsContainer(name);
    if (container.status != ProjectContainer::Status::Ok) {
        err() << "Die Projektdatei " << name << " konnte nicht gelesen werden" << Qt::endl;
        return exitcode::Failed;
    }
    const ProjectSettings settings = ProjectSettings::fromBytes(container.data);
    for (const QString &line : settings.lines()) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const bool secret = kSecretKeys.contains(key, Qt::CaseInsensitive);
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
    const ProjectContainer::ReadResult container = ProjectStore(context.settings()).readListContainer(name);
    if (container.status == ProjectContainer::Status::Missing)
        return exitcode::Success;
    if (container.status != ProjectContainer::Status::Ok) {
        err() << "Die Dateiliste zum Projekt " << name << " konnte nicht gelesen werden" << Qt::endl;
        return exitcode::Failed;
    }
    const liststream::ReadResult list = liststream::read(container.data);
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
                "[--password-stdin] [SCHLÜSSEL=WERT ...]",
         "legt ein Projekt an; das Kennwort wird von der Standardeingabe gelesen", newProject},
        {"set", "set NAME [SCHLÜSSEL=WERT ...] [--password-stdin [pw|proxyPw|connPW]]",
         "ändert Einstellungen eines Projekts", setProject},
        {"show", "show NAME", "zeigt die Einstellungen eines Projekts (Kennwörter verdeckt)", showProject},
        {"list", "list NAME",
         "zeigt die Dateiliste: Zustand, Status, Name, Größe, geändert, gesendet, Transfer (durch Tab getrennt)",
         listFiles},
    };
}

} // namespace loftwing::cli
