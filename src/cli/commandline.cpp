#include "cli/commandline.h"

#include "core/projects/projectstore.h"
#include "core/shell/programfolders.h"
#include "core/shell/settingsnotice.h"
#include "core/shell/settingsstore.h"
#include "loftwing_version.h"

#include <QTextStream>

#include <cstdio>
#include <functional>
#include <vector>

namespace loftwing::cli {

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// What every command works on: the settings of the program folder.
class Context
{
public:
    Context() : m_settings(ProgramFolders::settingsFile())
    {
        const QString notice = brokenSettingsNotice(m_settings);
        if (!notice.isEmpty())
            err() << notice << Qt::endl;
    }
    SettingsStore &settings() { return m_settings; }

private:
    SettingsStore m_settings;
};

struct Command
{
    const char *name;
    const char *usage;
    const char *description;
    std::function<int(Context &, const QStringList &)> run;
};

int listProjects(Context &context, const QStringList &arguments)
{
    if (!arguments.isEmpty()) {
        err() << "projects: keine weiteren Angaben erwartet" << Qt::endl;
        return exitcode::Usage;
    }
    for (const QString &name : ProjectStore(context.settings()).names())
        out() << name << '\n';
    out().flush();
    return exitcode::Success;
}

const std::vector<Command> &commands()
{
    static const std::vector<Command> table = {
        {"projects", "projects", "die Namen aller Projekte, einer je Zeile", listProjects},
    };
    return table;
}

void printHelp()
{
    out() << "Aufruf: loftwing-cli BEFEHL [ANGABEN]\n\n"
             "Loftwing ohne Fenster: Projekte prüfen und ihre Dateien auf den Server laden.\n\n"
             "Befehle:\n";
    for (const Command &command : commands())
        out() << "  " << QString::fromUtf8(command.usage).leftJustified(30) << ' '
              << QString::fromUtf8(command.description) << '\n';
    out() << "\nOptionen:\n"
             "  --help                          diese Hilfe\n"
             "  --version                       die Version\n\n"
             "Daten: "
          << ProgramFolders::ProgramFolder()
          << " (mit LOFTWING_HOME änderbar)\n"
             "Rückgabewerte: 0 alles erledigt, 1 Dateien fehlgeschlagen oder Probleme gefunden,\n"
             "2 keine Verbindung oder Anmeldung, 3 Projekt gesperrt oder nicht vorhanden,\n"
             "64 falsche Angaben.\n";
    out().flush();
}

} // namespace

int run(const QStringList &arguments)
{
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help")
        || arguments.first() == QLatin1String("-h") || arguments.first() == QLatin1String("help")) {
        printHelp();
        return arguments.isEmpty() ? exitcode::Usage : exitcode::Success;
    }
    if (arguments.first() == QLatin1String("--version")) {
        out() << "loftwing-cli " << kFileVersion << Qt::endl;
        return exitcode::Success;
    }
    for (const Command &command : commands()) {
        if (arguments.first() == QLatin1String(command.name)) {
            Context context;
            return command.run(context, arguments.mid(1));
        }
    }
    err() << "Unbekannter Befehl: " << arguments.first() << "\nloftwing-cli --help zeigt die Befehle."
          << Qt::endl;
    return exitcode::Usage;
}

} // namespace loftwing::cli
