// The manual page and the bash completion of loftwing-cli, held against the program itself: the
// page names every command and option "--help" names and no others, renders without warnings,
// and the completion offers commands, options, projects and settings keys.
#include "clirunner.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "support/ftptestservers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

using loftwing::test::CliResult;
using loftwing::test::runCli;

// A failed open is recorded as a test failure but still returns empty text, so the comparisons
// that follow run and report too.
QString readText(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

QSet<QString> optionsIn(const QString &text)
{
    // Matches long options that start and end with a letter: "--yes" and "--allow-mass-delete"
    // match, while "--" alone does not.
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*[a-z]"));
    QSet<QString> options;
    for (const QRegularExpressionMatch &match : option.globalMatch(text))
        options.insert(match.captured());
    return options;
}

// The commands of "--help": the usage lines of the "Befehle:" block, indented by two blanks.
QSet<QString> helpCommands(const QString &help)
{
    QSet<QString> commands;
    bool inBlock = false;
    // "Befehle:" switches the block on and "Optionen:" switches it off; every other line is judged
    // by its indent.
    for (const QString &line : help.split(u'\n')) {
        if (line == QLatin1String("Befehle:") || line == QLatin1String("Optionen:")) {
            inBlock = line == QLatin1String("Befehle:");
            continue;
        }
        // Exactly two leading blanks mark a usage line, and deeper lines are continuations. "
        // upload PROJEKT" yields "upload".
        if (inBlock && line.startsWith(QLatin1String("  ")) && !line.startsWith(QLatin1String("   ")))
            commands.insert(line.mid(2).section(u' ', 0, 0));
    }
    return commands;
}

// The page as text: font changes dropped, "\-" as "-".
QString plainRoff(QString roff)
{
    // Removes the \fB, \fI, \fR and \fP font escapes, so "\fBupload\fR" reads "upload" and
    // "\-\-yes" reads "--yes".
    static const QRegularExpression fonts(QStringLiteral(R"(\\f[BIRP])"));
    return roff.remove(fonts).replace(QStringLiteral("\\-"), QStringLiteral("-"));
}

// The commands of the page: the first word of each tagged paragraph in its "BEFEHLE" section.
QSet<QString> manualCommands(const QString &plain)
{
    QSet<QString> commands;
    const QStringList lines = plain.split(u'\n');
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each ".SH" line starts a new section, and only the one named exactly "BEFEHLE" is
        // collected.
        if (lines.at(i).startsWith(QLatin1String(".SH "))) {
            inSection = lines.at(i) == QLatin1String(".SH BEFEHLE");
            continue;
        }
        // The line after ".TP" is the paragraph's tag; the bound check skips a ".TP" on the last
        // line.
        if (inSection && lines.at(i) == QLatin1String(".TP") && i + 1 < lines.size())
            commands.insert(lines.at(i + 1).section(u' ', 0, 0));
    }
    return commands;
}

QStringList sorted(const QSet<QString> &set)
{
    // Sorting turns hash-ordered sets into lists that compare in a fixed order and print readably
    // on failure.
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

TEST(CliManual, NamesEveryCommandAndOptionOfTheHelpAndNoOthers)
{
    QTemporaryDir home;
    const CliResult help = runCli(home.path(), {QStringLiteral("--help")});
    ASSERT_EQ(help.exitCode, 0) << help.err.toStdString();
    const QString page = plainRoff(readText(loftwing::test::sourceTreeFile(QStringLiteral("data/man/loftwing-cli.1"))));

    const QSet<QString> commands = helpCommands(help.out);
    // The lower bound guards against a parser that finds nothing, which would make both sets equal
    // but empty.
    EXPECT_GE(commands.size(), 16) << help.out.toStdString();
    EXPECT_EQ(sorted(manualCommands(page)), sorted(commands));
    EXPECT_EQ(sorted(optionsIn(page)), sorted(optionsIn(help.out)));
    // Every exit code the help lists has its paragraph.
    for (const char *code : {"0", "1", "2", "3", "64"}) {
        EXPECT_TRUE(help.out.contains(QStringLiteral("%1 ").arg(QLatin1String(code)))) << code;
        // After plainRoff, each exit code's paragraph reads ".TP", then ".B" and the code, each on
        // its own line.
        EXPECT_TRUE(page.contains(QStringLiteral(".TP\n.B %1\n").arg(QLatin1String(code)))) << code;
    }
    for (const char *section : {".SH NAME", ".SH ÜBERSICHT", ".SH BESCHREIBUNG", ".SH RÜCKGABEWERT", ".SH UMGEBUNG",
                                ".SH DATEIEN", ".SH BEISPIELE", "LOFTWING_HOME", "SSH_AUTH_SOCK", "Config/known_hosts"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(section))) << section;
}

TEST(CliManual, RendersWithoutWarnings)
{
    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    if (groff.isEmpty())
        GTEST_SKIP() << "groff is not installed";
    QProcess process;
    // -k runs the encoding preprocessor for the UTF-8 page, -ww enables all warnings and -z
    // discards the formatted output, so only diagnostics remain.
    process.start(groff, {QStringLiteral("-k"), QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-ww"),
                          QStringLiteral("-z"), loftwing::test::sourceTreeFile(QStringLiteral("data/man/loftwing-cli.1"))});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    // Any text on stderr, warnings included, fails the test even when groff exits with 0.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), QString());
}

// What the completion offers for a command line whose last word is being completed, one
// candidate a line.
QStringList completions(const QString &home, const QStringList &words)
{
    // The program is named by its full path, as a user who typed it would.
    QStringList quoted{QStringLiteral(LOFTWING_CLI_PATH)};
    // Each word is wrapped in single quotes, with inner quotes written as '\'', so bash takes
    // words with blanks or quotes literally.
    for (const QString &word : words)
        quoted.append(u'\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + u'\'');
    // COMP_WORDS holds the program path at index 0, so COMP_CWORD = words.size() points at the
    // last word. For {"upload", "H"} it is 2, meaning "H" is completed.
    const QString script = QStringLiteral("source '%1'\n"
                                          "COMP_WORDS=(%2)\n"
                                          "COMP_CWORD=%3\n"
                                          "_loftwing_cli\n"
                                          "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
                               .arg(loftwing::test::sourceTreeFile(QStringLiteral("data/completion/loftwing-cli")), quoted.join(u' '))
                               .arg(words.size());
    QProcessEnvironment environment = loftwing::test::cliEnvironment();
    environment.insert(QStringLiteral("LOFTWING_HOME"), home);
    QProcess bash;
    bash.setProcessEnvironment(environment);
    bash.start(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("-c"), script});
    // Errors from the completion script on stderr fail the case named by its words.
    EXPECT_TRUE(bash.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(bash.readAllStandardError()), QString()) << words.join(u' ').toStdString();
    // An empty COMPREPLY still prints one empty line; SkipEmptyParts drops it, so "nothing
    // offered" compares equal to an empty list.
    QStringList offered = QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    offered.sort();
    return offered;
}

TEST(CliCompletion, OffersCommandsOptionsProjectsAndSettingsKeys)
{
    QTemporaryDir home;
    {
        // Writes three project names straight into the index. The scope closes the store before
        // any completion runs, and "Hobby Seite" checks escaping of a blank.
        SettingsStore store(home.filePath(QStringLiteral("Loftwing.reg")));
        for (const char *name : {"Homepage", "Hobby Seite", "Archiv"})
            store.writeString(settingskeys::Projects, QString::fromUtf8(name), QStringLiteral("false"));
    }
    // Snapshot of the data folder, compared at the end to prove completing writes nothing.
    const QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    struct Case
    {
        QStringList words; // the last one is being completed
        QStringList expected;
    };
    const Case cases[] = {
        {{"up"}, {"upload"}},
        {{"s"}, {"search", "set", "show", "status"}},
        {{"--v"}, {"--version"}},
        {{"upload", "H"}, {"Hobby\\ Seite", "Homepage"}},
        {{"upload", "Homepage", "--"},
         {"--allow-mass-delete", "--parallel", "--passphrase-stdin", "--verbose"}},
        {{"new", "Neu", "--prot"}, {"--protocol"}},
        {{"new", "Neu", "--protocol", ""}, {"ftp", "sftp"}},
        {{"set", "Archiv", "transa"}, {"transAscii="}},
        {{"set", "Archiv", "keyf"}, {"keyfile="}},
        {{"set", "Archiv", "pw"}, {}},
        {{"projects", ""}, {}},
    };
    // The expected lists are sorted because completions() returns its candidates sorted.
    for (const Case &c : cases) {
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(completions(home.path(), c.words), expected) << c.words.join(u' ').toStdString();
    }
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before)
        << "completing wrote into the data folder";
}

} // namespace
