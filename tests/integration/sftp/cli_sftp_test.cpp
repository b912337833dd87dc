// loftwing-cli over SFTP against OpenSSH's sshd on 127.0.0.1: trusting the host key, uploads and
// the runs after changes, parallel connections, permissions from the extension rules, get back
// byte for byte, and a changed host key that stops everything before anything is sent.
#include "integration/clirunner.h"
#include "support/sshdserver.h"
#include "support/temporaryhome.h"
#include "support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;
using loftwing::test::CliResult;
using loftwing::test::runCli;
using loftwing::test::SshdServer;

namespace {

// Name of the project that SftpSite creates and that every CLI call names.
const QString kProject = QStringLiteral("Seite");

// Built once, on first use; it covers a hidden file, non-ASCII names with spaces in nested
// folders, CRLF text, a 20000-byte and a 3000000-byte binary, and a .php file that the extension
// rule applies to.
const QMap<QString, QByteArray> &siteFiles()
{
    static const QMap<QString, QByteArray> files{
        {QStringLiteral("index.html"), "<html>\n<body>Hallo</body>\n</html>\n"},
        {QStringLiteral(".htaccess"), "Options -Indexes\r\n"},
        {QStringLiteral("über uns/Grüße an alle.txt"), "Zeile eins\r\nZeile zwei\r\n"},
        {QStringLiteral("bilder/2024/foto 1.jpg"), test::patternBytes(20000, 1)},
        {QStringLiteral("skript.php"), "<?php echo 1; ?>\n"},
        {QStringLiteral("download/gross.bin"), test::patternBytes(3000000, 2)},
    };
    return files;
}

// Relative path -> bytes of every file below root.
QMap<QString, QByteArray> treeOf(const QString &root)
{
    QMap<QString, QByteArray> result;
    // QDir::Hidden is needed, or .htaccess would be missing from both trees and never compared.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Strips the root and the slash after it: with root "/tmp/x", "/tmp/x/a/b.txt" is stored
        // as "a/b.txt".
        result.insert(path.mid(root.size() + 1), test::readFile(path));
    }
    return result;
}

// The relative paths whose contents differ between the two trees, or that only one holds.
QStringList differences(const QString &oneRoot, const QString &otherRoot)
{
    // An empty result means both trees are equal; callers join it and compare with "" so a failure
    // prints the differing paths.
    const QMap<QString, QByteArray> one = treeOf(oneRoot);
    const QMap<QString, QByteArray> other = treeOf(otherRoot);
    QStringList result;
    for (auto it = one.cbegin(); it != one.cend(); ++it) {
        if (!other.contains(it.key()))
            result << it.key() + QStringLiteral(" (nur links)");
        else if (other.value(it.key()) != it.value())
            result << it.key() + QStringLiteral(" (anders)");
    }
    for (auto it = other.cbegin(); it != other.cend(); ++it) {
        if (!one.contains(it.key()))
            result << it.key() + QStringLiteral(" (nur rechts)");
    }
    return result;
}

// Writes a file with a modification time a minute after the last one, so that the change check
// sees it whatever the clock's resolution.
void changeFile(const QString &path, const QByteArray &bytes)
{
    // Static, so it carries on across calls and tests: the first change is dated one minute ahead
    // and each further one a minute later than the one before.
    static QDateTime next = QDateTime::currentDateTime().addSecs(60);
    test::writeFile(path, bytes);
    QFile file(path);
    // The time can only be set on an open file; the write just before has already put the new
    // bytes in place.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(next, QFileDevice::FileModificationTime));
    next = next.addSecs(60);
}

std::string joined(const QStringList &list)
{
    return list.join(QStringLiteral(", ")).toStdString();
}

// Members are built in order: the temporary home, the local site folder and then the server, and
// they are torn down in reverse.
struct SftpSite
{
    test::TemporaryHome home;
    QTemporaryDir site;
    SshdServer server;
    QString skipReason;

    // If the server cannot start, skipReason holds why and nothing else is set up; otherwise the
    // site files are written and the project is created with the password given on standard input,
    // ended by a newline.
    SftpSite()
    {
        skipReason = server.start();
        if (!skipReason.isEmpty())
            return;
        for (auto file = siteFiles().cbegin(); file != siteFiles().cend(); ++file)
            test::writeFile(site.filePath(file.key()), file.value());
        const CliResult created =
            cli({"new", kProject, "--root", site.path(), "--protocol", "sftp", "--host", "127.0.0.1", "--port",
                 QString::number(server.port()), "--user", server.userName(), "--password-stdin"},
                server.password().toUtf8() + '\n');
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a constructor.
        EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
        // The extension rule gives .php and .cgi files mode 750, which the first test checks; the
        // one connection set here is raised to three by --parallel in later runs.
        const CliResult changed = cli({"set", kProject, "EAttr=\"php,cgi,750\"", "parallel=1"});
        EXPECT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    }

    // Each run uses the temporary home, so settings and known_hosts never leave the test's folder.
    CliResult cli(const QStringList &arguments, const QByteArray &input = {}) const
    {
        return runCli(home.path(), arguments, input);
    }

    // File in which trust records the host key; the first test looks the key up there with
    // ssh-keygen.
    QString knownHostsFile() const { return home.path() + QStringLiteral("/Config/known_hosts"); }
};

std::string both(const CliResult &result)
{
    return (result.out + result.err).toStdString();
}

TEST(CliSftp, TrustedHostKeyThenUploadsRunsAndGetMirrorTheSite)
{
    SftpSite site;
    if (!site.server.passwordLogins())
        GTEST_SKIP() << "password logins need root: " << site.skipReason.toStdString();
    ASSERT_TRUE(site.skipReason.isEmpty()) << site.skipReason.toStdString();

    // An unknown key is refused by connect and upload: nothing is asked, nothing sent.
    const CliResult refused = site.cli({"upload", kProject});
    // Exit code 2 with the server's SHA256 fingerprint shown, and the server folder stays empty.
    EXPECT_EQ(refused.exitCode, 2) << both(refused);
    EXPECT_TRUE((refused.out + refused.err).contains(QLatin1String("SHA256:"))) << both(refused);
    EXPECT_TRUE(treeOf(site.server.siteFolder()).isEmpty());

    const CliResult trusted = site.cli({"trust", kProject, "--yes"});
    ASSERT_EQ(trusted.exitCode, 0) << both(trusted);
    EXPECT_TRUE(trusted.out.contains(QLatin1String("Fingerabdruck   : SHA256:"))) << both(trusted);
    QString found;
    // With -F, ssh-keygen looks up the "[host]:port" form that known_hosts uses for a non-standard
    // port; an empty string from runTool means the entry was found, and found holds the tool's
    // output.
    EXPECT_TRUE(test::runTool(QStringLiteral("ssh-keygen"),
                              {"-F", QStringLiteral("[127.0.0.1]:%1").arg(site.server.port()), "-f",
                               site.knownHostsFile()},
                              &found)
                    .isEmpty())
        << found.toStdString();

    const CliResult uploaded = site.cli({"upload", kProject});
    ASSERT_EQ(uploaded.exitCode, 0) << both(uploaded);
    EXPECT_EQ(joined(differences(site.server.siteFolder(), site.site.path())), "");
    // Mode 750 means owner rwx, group r-x, others nothing: ExeOwner and ExeGroup must be set and
    // ReadOther clear.
    EXPECT_EQ(QFileInfo(site.server.siteFolder() + QStringLiteral("/skript.php")).permissions()
                  & (QFile::ReadOther | QFile::ExeGroup | QFile::ExeOwner),
              QFile::ExeGroup | QFile::ExeOwner)
        << "750 from the extension rule";
    EXPECT_FALSE((uploaded.out + uploaded.err).contains(site.server.password()));

    // A changed file and a deleted one, sent over three connections.
    changeFile(site.site.filePath(QStringLiteral("index.html")), "<html>neu</html>\n");
    QFile::remove(site.site.filePath(QStringLiteral("bilder/2024/foto 1.jpg")));
    for (int i = 0; i < 12; ++i)
        test::writeFile(site.site.filePath(QStringLiteral("neu/datei%1.txt").arg(i)), test::patternBytes(5000 + i, i));
    const CliResult again = site.cli({"upload", kProject, "--parallel", "3"});
    ASSERT_EQ(again.exitCode, 0) << both(again);
    EXPECT_EQ(joined(differences(site.server.siteFolder(), site.site.path())), "");
    // The server check over three connections finds the site as it was sent; no extra
    // connection asks for the host key or fails to log in.
    const CliResult verified = site.cli({"verify", kProject, "--parallel", "3", "--verbose"});
    EXPECT_EQ(verified.exitCode, 0) << both(verified);
    EXPECT_TRUE(verified.out.contains(QStringLiteral("0 fehlen, 0 andere Größe, 0 auf dem Server geändert, 0 unbekannt")))
        << both(verified);
    EXPECT_FALSE(verified.out.contains(QStringLiteral("Anmeldung nicht möglich"))) << both(verified);

    QTemporaryDir fetched;
    // The copy lands under a "site" folder inside fetched, and that folder is what gets compared
    // with the local site.
    const CliResult got = site.cli({"get", kProject, site.server.siteFolder(), fetched.path()});
    ASSERT_EQ(got.exitCode, 0) << both(got);
    EXPECT_EQ(joined(differences(fetched.filePath(QStringLiteral("site")), site.site.path())), "");

    // The server gets a new host key: the next run stops with both fingerprints and sends nothing.
    ASSERT_TRUE(site.server.replaceHostKey().isEmpty());
    // A changed file gives the upload something to send, so the unchanged index.html on the server
    // shows the run sent nothing.
    changeFile(site.site.filePath(QStringLiteral("index.html")), "<html>nicht senden</html>\n");
    const CliResult changedKey = site.cli({"upload", kProject});
    EXPECT_EQ(changedKey.exitCode, 2) << both(changedKey);
    // Both the stored fingerprint and the new one must appear, each exactly once.
    EXPECT_EQ((changedKey.out + changedKey.err).count(QLatin1String("SHA256:")), 2) << both(changedKey);
    EXPECT_EQ(test::readFile(site.server.siteFolder() + QStringLiteral("/index.html")), "<html>neu</html>\n");
}

TEST(CliSftp, AWrongPasswordFailsTheLoginWithoutShowingIt)
{
    SftpSite site;
    if (!site.server.passwordLogins())
        GTEST_SKIP() << "password logins need root";
    ASSERT_TRUE(site.skipReason.isEmpty()) << site.skipReason.toStdString();
    ASSERT_EQ(site.cli({"trust", kProject, "--yes"}).exitCode, 0);
    // The stored password is replaced with a wrong one sent on standard input; the host key is
    // trusted first, so the run fails at the login step.
    ASSERT_EQ(site.cli({"set", kProject, "--password-stdin"}, "ganz-falsch-123\n").exitCode, 0);
    const CliResult refused = site.cli({"connect", kProject});
    EXPECT_EQ(refused.exitCode, 2) << both(refused);
    EXPECT_TRUE(refused.out.contains(QLatin1String("530"))) << both(refused);
    EXPECT_FALSE((refused.out + refused.err).contains(QLatin1String("ganz-falsch-123")));
}

} // namespace

namespace {

TEST(CliSftp, AnEncryptedKeyFileOpensWithThePassphraseFromStandardInput)
{
    SftpSite site;
    ASSERT_TRUE(site.skipReason.isEmpty()) << site.skipReason.toStdString();
    // cleanPath makes the key path match the exact text that the login line is expected to show.
    const QString key = QDir::cleanPath(site.home.path() + QStringLiteral("/id_ed25519"));
    ASSERT_EQ(test::generateSshKey(key, QStringLiteral("ed25519"), QStringLiteral("Satz-mit-Geheimnis")), QString());
    ASSERT_EQ(site.server.authorizeKey(key + QStringLiteral(".pub")), QString());
    ASSERT_EQ(site.cli({"trust", kProject, "--yes"}).exitCode, 0);
    ASSERT_EQ(site.cli({"set", kProject, QStringLiteral("keyfile=") + key}).exitCode, 0);
    // The stored password is deliberately wrong, so a login that succeeds can only have come from
    // the key.
    ASSERT_EQ(site.cli({"set", kProject, "--password-stdin"}, "nicht-das-passwort\n").exitCode, 0);

    const CliResult withoutPassphrase = site.cli({"connect", kProject});
    EXPECT_EQ(withoutPassphrase.exitCode, 2) << both(withoutPassphrase);
    // Without a passphrase the run stops with exit code 2 and its error output names the option
    // that would supply one.
    EXPECT_TRUE(withoutPassphrase.err.contains(QLatin1String("--passphrase-stdin"))) << both(withoutPassphrase);

    const CliResult withPassphrase =
        site.cli({"connect", kProject, "--passphrase-stdin"}, "Satz-mit-Geheimnis\n");
    EXPECT_EQ(withPassphrase.exitCode, 0) << both(withPassphrase);
    EXPECT_TRUE(withPassphrase.out.contains(QStringLiteral("> Anmeldung mit Schlüssel ") + key))
        << key.toStdString() << both(withPassphrase);
    EXPECT_FALSE((withPassphrase.out + withPassphrase.err).contains(QLatin1String("Satz-mit-Geheimnis")));

    // The same for a run, as a timer would start it.
    const CliResult uploaded = site.cli({"upload", kProject, "--passphrase-stdin"}, "Satz-mit-Geheimnis\n");
    EXPECT_EQ(uploaded.exitCode, 0) << both(uploaded);
    EXPECT_EQ(joined(differences(site.server.siteFolder(), site.site.path())), "");
}

} // namespace
