#include "cli/commandline.h"

#include "cli/clitextprompt.h"
#include "cli/context.h"
#include "cli/output.h"
#include "core/base/logbuffer.h"
#include "core/base/programfolders.h"
#include "core/base/settingsnotice.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectpasswords.h"
#include "core/projects/projectstore.h"
#include "core/transfer/sessionlog.h"
#include "loftwing_version.h"

#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <cstdio>

namespace loftwing::cli {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int)
{
    g_interrupted = 1;
}

} // namespace

Context::Context()
    : m_settings(ProgramFolders::settingsFile()),
      m_keyring(DesktopKeyring::open(std::chrono::seconds(15))),
      m_messages(m_presenter),
      m_workspace(m_settings)
{
    ProgramFolders::preparePrivateFolders();
    m_settings.attachKeyring(m_keyring.get());
    const QString notice = brokenSettingsNotice(m_settings);
    if (!notice.isEmpty())
        err() << notice << Qt::endl;
    // Ctrl+C sets the abort flag at the next wait, so the work ends after the current step and
    // the list is still saved.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    m_workspace.setWaitHook([this] {
        if (g_interrupted)
            m_workspace.abortFlag().set();
        if (m_progress)
            m_progress->poll();
    });
}

void Context::showProgress(TerminalProgress::Source source)
{
    m_progress.reset();
    if (TerminalProgress::terminalWanted())
        m_progress = std::make_unique<TerminalProgress>(std::move(source));
}

bool Context::interrupted() const
{
    return g_interrupted != 0;
}

void Context::echoLog(LogEcho echo)
{
    QObject::connect(&m_workspace.logBuffer(), &LogBuffer::linesAppended, [this, echo](qsizetype first, qsizetype last) {
        const LogBuffer &log = m_workspace.logBuffer();
        // The lines of one message arrive together; an error message may span several.
        if (echo == LogEcho::ErrorsOnly && !sessionlog::isErrorLine(log.line(first)))
            return;
        QTextStream &stream = echo == LogEcho::Everything ? out() : err();
        for (qsizetype line = first; line <= last; ++line)
            stream << log.line(line) << Qt::endl;
    });
    if (!m_keyring && !m_keyringNoticeLogged) {
        m_keyringNoticeLogged = true;
        m_workspace.writeToLog(ProjectPasswords::noKeyringNotice());
    }
}

QString Context::existingProject(const QString &name)
{
    const std::optional<QString> indexName = ProjectStore(m_settings).indexName(name);
    if (!indexName) {
        err() << "Das Projekt " << name << " gibt es nicht." << Qt::endl;
        return {};
    }
    return *indexName;
}

int takeParallelTransfers(QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--parallel"));
    if (at < 0)
        return 0;
    bool isNumber = false;
    const int number = at + 1 < arguments.size() ? arguments.at(at + 1).toInt(&isNumber) : 0;
    arguments.remove(at, at + 1 < arguments.size() ? 2 : 1);
    if (!isNumber || number < projectfields::kMinimumParallelTransfers
        || number > projectfields::kMaximumParallelTransfers)
        return -1;
    return number;
}

QString readSecretLine()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray line = input.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

namespace {

QList<Command> allCommands()
{
    return projectCommands() + listCommands() + connectCommands() + uploadCommands() + clientCommands()
         + backupCommands();
}

void printHelp()
{
    out() << "Aufruf: loftwing-cli BEFEHL [ANGABEN]\n\n"
             "Loftwing ohne Fenster: Projekte prüfen und ihre Dateien auf den Server laden.\n\n"
             "Befehle:\n";
    for (const Command &command : allCommands()) {
        out() << "  " << QString::fromUtf8(command.usage) << "\n      " << QString::fromUtf8(command.description)
              << '\n';
    }
    out() << "\nOptionen:\n"
             "  --help       diese Hilfe\n"
             "  --version    die Version\n"
             "  --passphrase-stdin\n"
             "               die Passphrase des SFTP-Schlüssels aus der ersten Zeile der Standardeingabe\n\n"
             "Daten: "
          << ProgramFolders::programFolder()
          << " (mit LOFTWING_HOME änderbar)\n"
             "Rückgabewerte: 0 alles erledigt, 1 Dateien fehlgeschlagen oder Probleme gefunden,\n"
             "2 keine Verbindung oder Anmeldung, 3 Projekt gesperrt oder nicht vorhanden,\n"
             "64 falsche Angaben.\n";
    out().flush();
}

// The candidates the shell's completion offers, one per line (not in the help: the completion
// script asks for them):
//   --complete commands        the commands
//   --complete projects        the project names
//   --complete options COMMAND the options COMMAND's usage names, and those of every command
//   --complete keys            the settings "set" takes as KEY=VALUE
// Nothing is written to the data folder, so that pressing Tab changes nothing.
int printCompletions(const QStringList &arguments)
{
    const QString what = arguments.value(0);
    QStringList candidates;
    if (what == QLatin1String("commands")) {
        for (const Command &command : allCommands())
            candidates.append(QString::fromUtf8(command.name));
    } else if (what == QLatin1String("projects")) {
        SettingsStore settings(ProgramFolders::settingsFile());
        candidates = ProjectStore(settings).names();
    } else if (what == QLatin1String("options")) {
        static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
        for (const Command &command : allCommands()) {
            if (arguments.value(1) != QLatin1String(command.name))
                continue;
            for (const QRegularExpressionMatch &match : option.globalMatch(QString::fromUtf8(command.usage)))
                candidates.append(match.captured());
        }
        candidates.append(QStringLiteral("--passphrase-stdin"));
        candidates.removeDuplicates();
    } else if (what == QLatin1String("keys")) {
        for (const projectfields::Field &field : projectfields::fields()) {
            if (!field.secret)
                candidates.append(QString::fromLatin1(field.key));
        }
        candidates << QStringLiteral("keyfile") << QStringLiteral("exclude") << QStringLiteral("ExcludeName")
                   << QStringLiteral("NoRootFile");
        candidates.removeDuplicates();
    } else {
        return exitcode::Usage;
    }
    for (const QString &candidate : candidates)
        out() << candidate << '\n';
    out().flush();
    return exitcode::Success;
}

} // namespace

int run(const QStringList &arguments)
{
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help")
        || arguments.first() == QLatin1String("-h") || arguments.first() == QLatin1String("help")) {
        printHelp();
        return arguments.isEmpty() ? exitcode::Usage : exitcode::Success;
    }
    if (arguments.first() == QLatin1String("--complete"))
        return printCompletions(arguments.mid(1));
    if (arguments.first() == QLatin1String("--version")) {
        out() << "loftwing-cli " << kFileVersion << Qt::endl;
        return exitcode::Success;
    }
    QStringList commandArguments = arguments.mid(1);
    CliTextPrompt::passphraseFromStdin = commandArguments.removeAll(QStringLiteral("--passphrase-stdin")) > 0;
    for (const Command &command : allCommands()) {
        if (arguments.first() == QLatin1String(command.name)) {
            Context context;
            const int code = command.run(context, commandArguments);
            out().flush();
            err().flush();
            return code;
        }
    }
    err() << "Unbekannter Befehl: " << arguments.first() << "\nloftwing-cli --help zeigt die Befehle."
          << Qt::endl;
    return exitcode::Usage;
}

} // namespace loftwing::cli
