/*
 * Checks the command-line project commands, each test in a fresh temporary data folder. It covers
 * listing the project index, rejecting unusable arguments with exit 64 and setting aside a broken
 * settings file. It also covers creating and changing a project with validation, check, status and
 * list, exclusions, and the protocol and key-file settings. Projects are either written into the
 * index through SettingsStore or made with "new", then the CLI's stdout and stderr are matched
 * against fragments of its German messages. Exit code 0 means success, 3 an unknown project and 64
 * bad arguments.
 */
#include "clirunner.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

using loftwing::test::CliResult;
using loftwing::test::runCli;

TEST(Cli, ProjectsListsTheIndexSortedIgnoringCase)
{
    QTemporaryDir home;
    {
        // The store is scoped so it is closed before the CLI reads the same file.
        SettingsStore store(home.filePath(QStringLiteral("Loftwing.reg")));
        for (const char *name : {"zeta", "Alpha", "beta Seite", "Ölmühle"})
            store.writeString(settingskeys::Projects, QString::fromUtf8(name), QStringLiteral("false"));
    }
    const CliResult result = runCli(home.path(), {QStringLiteral("projects")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The sort ignores case, so "beta Seite" falls between "Alpha" and "zeta", and "Ölmühle" is
    // expected last.
    EXPECT_EQ(result.out, QStringLiteral("Alpha\nbeta Seite\nzeta\nÖlmühle\n"));
}

TEST(Cli, ArgumentsItCannotUseGiveExitCode64)
{
    QTemporaryDir home;
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *inOutput;
    };
    // Help and version exit with 0. No command, an unknown command and an extra argument to
    // "projects" give 64 with the matching message.
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, "projects"},
        {{QStringLiteral("--version")}, 0, "loftwing-cli "},
        {{}, 64, "Aufruf:"},
        {{QStringLiteral("hochladen")}, 64, "Unbekannter Befehl: hochladen"},
        {{QStringLiteral("projects"), QStringLiteral("zuviel")}, 64, "keine weiteren Angaben"},
    };
    for (const Case &c : cases) {
        const CliResult result = runCli(home.path(), c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        // Both streams are searched, because help goes to stdout and argument errors may go to
        // either.
        EXPECT_TRUE((result.out + result.err).contains(QString::fromUtf8(c.inOutput)))
            << c.arguments.join(' ').toStdString() << ": " << (result.out + result.err).toStdString();
    }
}

TEST(Cli, BrokenSettingsAreKeptAsideAndReportedOnce)
{
    QTemporaryDir home;
    // Content that is not a settings file, to trigger the broken-file handling.
    QFile broken(home.filePath(QStringLiteral("Loftwing.reg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("das ist keine Einstellungsdatei\n");
    broken.close();

    const CliResult first = runCli(home.path(), {QStringLiteral("projects")});
    // A broken settings file does not fail the command; it is reported on stderr and the run goes
    // on.
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(first.err.contains(QStringLiteral("beschädigt"))) << first.err.toStdString();
    // Exactly one file named Loftwing.reg.broken-* must exist, so the broken content is kept
    // rather than overwritten.
    EXPECT_EQ(QDir(home.path()).entryList({QStringLiteral("Loftwing.reg.broken-*")}).size(), 1);

    const CliResult second = runCli(home.path(), {QStringLiteral("projects")});
    // The second run finds no broken file any more and stays silent, which is what "reported once"
    // means.
    EXPECT_TRUE(second.err.isEmpty()) << second.err.toStdString();
}

TEST(Cli, CreatesChangesAndShowsAProjectWithoutRevealingItsPassword)
{
    QTemporaryDir home;
    QTemporaryDir site;
    const QString root = site.path();
    // The password comes on stdin, so it appears neither in the arguments nor in any output
    // checked below.
    const CliResult created =
        runCli(home.path(),
               {"new", "Homepage", "--root", root, "--host", "ftp.example.org", "--user", "web", "--port", "2121",
                "--password-stdin"},
               "streng geheim\n");
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_EQ(runCli(home.path(), {"projects"}).out, QStringLiteral("Homepage\n"));

    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *inError;
    };
    // Cases run in order against one project, so accepted sets change what "show" prints
    // afterwards.
    const Case cases[] = {
        {{"new", "homepage", "--root", root, "--host", "h", "--user", "u"}, 64, "existiert bereits"},
        {{"new", "a|b", "--root", root, "--host", "h", "--user", "u"}, 64, "ungültige Zeichen \"|\""},
        {{"new", "Zweite", "--host", "h", "--user", "u"}, 64, "root fehlt"},
        {{"new", "Zweite", "--root", "/gibt/es/nicht", "--host", "h", "--user", "u"}, 64, "existiert nicht"},
        {{"set", "Homepage", "port=70000"}, 64, "0 bis 65535"},
        {{"set", "Homepage", "timeout=500"}, 64, "10 bis 120"},
        {{"set", "Homepage", "timeout=5"}, 0, ""},
        {{"set", "Homepage", "url=ftp_server"}, 64, "url: erlaubt"},
        {{"set", "Homepage", "pw=klartext"}, 64, "--password-stdin"},
        {{"set", "Homepage", "farbe=blau"}, 64, "Unbekannte Einstellung"},
        {{"set", "Nirgendwo", "port=21"}, 3, "gibt es nicht"},
        {{"set", "Homepage", "BandLimit=2", "transAscii=php;pl"}, 0, ""},
        {{"set", "Homepage", "parallel=9"}, 64, "1 bis 8"},
        {{"set", "Homepage", "parallel=0"}, 64, "1 bis 8"},
        {{"upload", "Homepage", "--parallel", "9"}, 64, "1 bis 8"},
        {{"upload", "Homepage", "--parallel"}, 64, "1 bis 8"},
        {{"verify", "Homepage", "--parallel", "0"}, 64, "1 bis 8"},
    };
    for (const Case &c : cases) {
        const CliResult result = runCli(home.path(), c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.inError))) << result.err.toStdString();
    }

    // "show" finds the project despite the different case of its name.
    const CliResult shown = runCli(home.path(), {"show", "homepage"});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_TRUE(shown.out.contains(QStringLiteral("\npw=********\n")));
    EXPECT_FALSE(shown.out.contains(QStringLiteral("geheim")));
    EXPECT_TRUE(shown.out.contains(QStringLiteral("\nport=2121\n")));
    EXPECT_TRUE(shown.out.contains(QStringLiteral("\nBandLimit=3\n"))) << "1 and 2 are stored as 3";
    EXPECT_TRUE(shown.out.contains(QStringLiteral("\nparallel=4\n"))) << "a new project uploads over 4 connections";
    EXPECT_TRUE(shown.out.contains(QStringLiteral("\ntimeout=10\n"))) << "as the dialog corrects it";
    // The root is shown cleaned and with a trailing slash.
    EXPECT_TRUE(shown.out.contains(QStringLiteral("\nroot=") + QDir::cleanPath(root) + QStringLiteral("/\n")));

    const CliResult listed = runCli(home.path(), {"list", "Homepage"});
    // Exit 0 with no output: a project without a list behaves as one with an empty list.
    EXPECT_EQ(listed.exitCode, 0) << "a project without a list yet has an empty one";
    EXPECT_TRUE(listed.out.isEmpty());
}

TEST(Cli, CheckFindsChangesAndStatusShowsTheNextUploadWithoutChangingIt)
{
    QTemporaryDir home;
    QTemporaryDir site;
    // The lambda creates parent folders; every file gets the 6 bytes of "inhalt", which the status
    // line's size of 6 reflects.
    const auto write = [&](const QString &name) {
        QDir().mkpath(QFileInfo(site.filePath(name)).absolutePath());
        QFile file(site.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("inhalt");
    };
    write(QStringLiteral("index.html"));
    write(QStringLiteral("bilder/logo.gif"));
    // A file under .git is not counted, so the check reports 2 files, not 3.
    write(QStringLiteral(".git/HEAD"));
    ASSERT_EQ(runCli(home.path(), {"new", "Seite", "--root", site.path(), "--host", "h", "--user", "u"}).exitCode, 0);
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("Config/Seite/Dateien.zip"))))
        << "a new project starts with an empty list";

    const CliResult checked = runCli(home.path(), {"check", "Seite"});
    EXPECT_EQ(checked.exitCode, 0) << checked.err.toStdString();
    EXPECT_FALSE(checked.err.contains(QStringLiteral("nicht vorhanden"))) << checked.err.toStdString();
    EXPECT_TRUE(checked.out.contains(QStringLiteral("2 Dateien auf Veränderung geprüft"))) << checked.out.toStdString();
    const CliResult listed = runCli(home.path(), {"list", "Seite"});
    // Both found files appear in the list with the same state text.
    EXPECT_EQ(listed.out.count(QStringLiteral("3\tPrüfungsergebnis positiv, wird gesendet\t")), 2) << listed.out.toStdString();

    // The page that is gone from disk but still in the list becomes a deletion after the next
    // check.
    QFile::remove(site.filePath(QStringLiteral("index.html")));
    ASSERT_EQ(runCli(home.path(), {"check", "Seite"}).exitCode, 0);
    // A second spelling of a listed file: the list cannot hold it, and status says so.
    write(QStringLiteral("bilder/LOGO.gif"));
    const CliResult status = runCli(home.path(), {"status", "Seite"});
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(status.err.contains(QStringLiteral("nur in der Groß-/Kleinschreibung: ") + site.path()
                                    + QStringLiteral("/bilder/LOGO.gif")))
        << status.err.toStdString();
    // List paths are relative to the root, start with ".." and use backslashes.
    EXPECT_TRUE(status.out.contains(QStringLiteral("senden\t..\\bilder\\logo.gif\t6\n")));
    EXPECT_TRUE(status.out.contains(QStringLiteral("löschen\t..\\index.html\n")));
    // One file of 6 bytes to send, one to delete, and two entries in the list.
    EXPECT_TRUE(status.out.contains(QStringLiteral("1 Dateien senden (6  b), 1 Dateien löschen, 2 Dateien in der Liste")))
        << status.out.toStdString();
    // Two consecutive list runs print the same, so reading the list does not change it.
    EXPECT_EQ(runCli(home.path(), {"list", "Seite"}).out, runCli(home.path(), {"list", "Seite"}).out);
}

TEST(Cli, ExclusionsAreSettableShownAndFollowedByTheSearch)
{
    QTemporaryDir home;
    QTemporaryDir site;
    for (const char *name : {"index.html", "alt.bak", "cache/seite.html", "bilder/logo.gif"}) {
        QDir().mkpath(QFileInfo(site.filePath(QString::fromUtf8(name))).absolutePath());
        QFile file(site.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(runCli(home.path(), {"new", "Seite", "--root", site.path(), "--host", "h", "--user", "u"}).exitCode, 0);

    // NoRootFile accepts only true and false, and any other value gives exit 64.
    const CliResult refused = runCli(home.path(), {"set", "Seite", "NoRootFile=vielleicht"});
    EXPECT_EQ(refused.exitCode, 64);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("erlaubt sind true und false"))) << refused.err.toStdString();

    const CliResult set = runCli(home.path(), {"set", "Seite", "ExcludeName=*.bak", "exclude=cache"});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    const CliResult shown = runCli(home.path(), {"show", "Seite"});
    EXPECT_TRUE(shown.out.contains(QStringLiteral("ExcludeName=*.bak\n"))) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains(QStringLiteral("exclude=") + site.path() + QStringLiteral("/cache/\n")))
        << shown.out.toStdString();

    ASSERT_EQ(runCli(home.path(), {"check", "Seite"}).exitCode, 0);
    const QString listed = runCli(home.path(), {"list", "Seite"}).out;
    EXPECT_TRUE(listed.contains(QStringLiteral("..\\index.html"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("..\\bilder\\logo.gif")));
    // Excluded by the name pattern *.bak.
    EXPECT_FALSE(listed.contains(QStringLiteral("alt.bak")));
    // Excluded because it lies in the excluded cache folder.
    EXPECT_FALSE(listed.contains(QStringLiteral("seite.html")));
}

} // namespace

namespace {

TEST(Cli, ProtocolAndKeyFileAreSetAndShown)
{
    QTemporaryDir home;
    QTemporaryDir site;
    const QString root = site.path();
    // The relative key path in a later step is expected to resolve against the current folder,
    // which the CLI shares with this test.
    const QString relativeKey = QDir::current().absoluteFilePath(QStringLiteral("schluessel/id_rsa"));
    // After each step "show Seite" runs, and its first two lines and port line must match the
    // fields below.
    struct Step
    {
        QStringList arguments;
        int exitCode;
        const char *inError;
        // What "show Seite" prints afterwards.
        const char *protocolLine;
        QString keyFileLine;
        const char *portLine;
    };
    // Traced: new gives FTP on port 21, SFTP gives 22 and FTP 21 again. Once port 2222 is set,
    // switching protocol keeps 2222. Refused values leave everything unchanged. Key names are
    // matched without regard to case, and "SshKeyFile=" clears the key file.
    const Step steps[] = {
        {{"new", "Seite", "--root", root, "--host", "h", "--user", "u"}, 0, "", "Protokoll: FTP\n",
         QStringLiteral("Schlüsseldatei: keine\n"), "\nport=21\n"},
        {{"set", "Seite", "protocol=SFTP", "keyfile=/keys/id_ed25519"}, 0, "", "Protokoll: SFTP\n",
         QStringLiteral("Schlüsseldatei: /keys/id_ed25519\n"), "\nport=22\n"},
        {{"set", "Seite", "protocol=ftp"}, 0, "", "Protokoll: FTP\n", QStringLiteral("Schlüsseldatei: /keys/id_ed25519\n"),
         "\nport=21\n"},
        {{"set", "Seite", "Protocol=1", "port=2222"}, 0, "", "Protokoll: SFTP\n",
         QStringLiteral("Schlüsseldatei: /keys/id_ed25519\n"), "\nport=2222\n"},
        {{"set", "Seite", "protocol=0"}, 0, "", "Protokoll: FTP\n", QStringLiteral("Schlüsseldatei: /keys/id_ed25519\n"),
         "\nport=2222\n"},
        {{"set", "Seite", "protocol=ssh"}, 64, "Protocol: erlaubt sind ftp, sftp, 0 und 1", "Protokoll: FTP\n",
         QStringLiteral("Schlüsseldatei: /keys/id_ed25519\n"), "\nport=2222\n"},
        {{"set", "Seite", "protocol=2"}, 64, "Protocol: erlaubt sind ftp, sftp, 0 und 1", "Protokoll: FTP\n",
         QStringLiteral("Schlüsseldatei: /keys/id_ed25519\n"), "\nport=2222\n"},
        {{"set", "Seite", "keyfile=schluessel/id_rsa"}, 0, "", "Protokoll: FTP\n",
         QStringLiteral("Schlüsseldatei: ") + relativeKey + QStringLiteral("\n"), "\nport=2222\n"},
        {{"set", "Seite", "SshKeyFile="}, 0, "", "Protokoll: FTP\n", QStringLiteral("Schlüsseldatei: keine\n"),
         "\nport=2222\n"},
        {{"new", "Zweite", "--root", root, "--host", "h", "--user", "u", "--protocol"}, 64, "--protocol: Wert fehlt",
         "Protokoll: FTP\n", QStringLiteral("Schlüsseldatei: keine\n"), "\nport=2222\n"},
    };
    for (const Step &step : steps) {
        const std::string name = step.arguments.join(' ').toStdString();
        const CliResult result = runCli(home.path(), step.arguments);
        EXPECT_EQ(result.exitCode, step.exitCode) << name << ": " << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(step.inError))) << name << ": " << result.err.toStdString();
        const CliResult shown = runCli(home.path(), {"show", "Seite"});
        // The protocol line and the key-file line must open the output in that order.
        EXPECT_TRUE(shown.out.startsWith(QString::fromUtf8(step.protocolLine) + step.keyFileLine))
            << name << ": " << shown.out.toStdString();
        EXPECT_TRUE(shown.out.contains(QString::fromUtf8(step.portLine))) << name << ": " << shown.out.toStdString();
    }

    // A new project can be SFTP from the start; it gets port 22 unless one is given.
    ASSERT_EQ(runCli(home.path(), {"new", "Dritte", "--root", root, "--host", "h", "--user", "u", "--protocol", "sftp",
                                   "--keyfile", "/keys/k"})
                  .exitCode,
              0);
    // A project made as SFTP shows port 22 and stores the raw keys Protocol=1 and SshKeyFile.
    const QString third = runCli(home.path(), {"show", "Dritte"}).out;
    EXPECT_TRUE(third.startsWith(QStringLiteral("Protokoll: SFTP\nSchlüsseldatei: /keys/k\n"))) << third.toStdString();
    EXPECT_TRUE(third.contains(QStringLiteral("\nport=22\n")));
    EXPECT_TRUE(third.contains(QStringLiteral("\nProtocol=1\n")));
    EXPECT_TRUE(third.contains(QStringLiteral("\nSshKeyFile=/keys/k\n")));
    // An FTP project made as before holds neither key.
    const QString first = runCli(home.path(), {"new", "Vierte", "--root", root, "--host", "h", "--user", "u"}).out
                          + runCli(home.path(), {"show", "Vierte"}).out;
    EXPECT_FALSE(first.contains(QStringLiteral("Protocol="))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("SshKeyFile="))) << first.toStdString();
}

} // namespace
