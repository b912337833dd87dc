// loftwing-cli ls and get against pyftpdlib: the parsed listing, a whole tree fetched back byte
// for byte, a partial file continued, and a hostile listing that must not lead a download out of
// its target.
#include "integration/clirunner.h"
#include "support/ftptestservers.h"
#include "support/temporaryhome.h"
#include "support/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;
using loftwing::test::CliResult;
using loftwing::test::PyftpdlibServer;
using loftwing::test::runCli;

namespace {

// The project name that ServerSite creates and that every test passes to the CLI.
const QString kProject = QStringLiteral("Seite");

// Built once as a function-local static. Keys are paths below the server's /www, values their
// exact bytes. The set mixes CRLF and LF endings and includes a hidden file, umlauts and blanks,
// two folders "bilder" and "Bilder" that differ only in letter case, an empty file and a
// 300000-byte file large enough to be resumed part way.
const QMap<QString, QByteArray> &siteFiles()
{
    static const QMap<QString, QByteArray> files{
        {QStringLiteral("index.html"), "<html>\r\n<body>Hallo</body>\n</html>\n"},
        {QStringLiteral(".htaccess"), "Options -Indexes\r\n"},
        {QStringLiteral("über uns/Grüße an alle.txt"), "Zeile eins\r\nZeile zwei\r\n"},
        {QStringLiteral("bilder/2024/foto 1.jpg"), test::patternBytes(20000, 1)},
        {QStringLiteral("Bilder/gross.bin"), test::patternBytes(300000, 2)},
        {QStringLiteral("leer.txt"), QByteArray()},
    };
    return files;
}

// Parent folders are made first. The fatal assertion returns only from this helper, so the calling
// test goes on after a failed open.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Reads every file below root in all subfolders, hidden ones such as .htaccess included. Keys are
// paths relative to root, so the map compares directly with siteFiles() or with a literal map.
QMap<QString, QByteArray> filesBelow(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(QDir(root).relativeFilePath(path), file.readAll());
    }
    return files;
}

// Members are built in declaration order: a temporary home, an empty local project root, then the
// server. The constructor starts the server with the given fault, writes siteFiles() below its
// /www and creates the project with "--dir /www". If the server cannot start, only skipReason is
// set, so each test must check it with SKIP_WITHOUT_SERVER before using the site.
struct ServerSite
{
    loftwing::test::TemporaryHome home;
    QTemporaryDir local;
    PyftpdlibServer server;
    QString skipReason;

    explicit ServerSite(const QString &fault = {})
    {
        PyftpdlibServer::Options options;
        options.fault = fault;
        skipReason = server.start(options);
        if (!skipReason.isEmpty())
            return;
        for (auto file = siteFiles().cbegin(); file != siteFiles().cend(); ++file)
            writeFile(server.rootFolder() + QStringLiteral("/www/") + file.key(), file.value());
        const CliResult created =
            cli({"new", kProject, "--root", local.path(), "--host", server.host(), "--user", PyftpdlibServer::user(),
                 "--port", QString::number(server.port()), "--dir", "/www", "--password-stdin"},
                PyftpdlibServer::password().toUtf8() + '\n');
        EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    }

    // Every call uses the same home folder, so the project created in the constructor, and
    // settings changed later with "set", are seen by each later call.
    CliResult cli(const QStringList &arguments, const QByteArray &input = {}) const
    {
        return runCli(home.path(), arguments, input);
    }
};

// GTEST_SKIP returns from the whole test function. Inside the looping tests below, a skip
// therefore ends the test, not just the current case.
#define SKIP_WITHOUT_SERVER(site)                                                                  \
    if (!(site).skipReason.isEmpty())                                                              \
    GTEST_SKIP() << (site).skipReason.toStdString()

TEST(CliClient, LsPrintsTheParsedListingOfTheProjectsFolder)
{
    ServerSite site;
    SKIP_WITHOUT_SERVER(site);
    const CliResult listed = site.cli({"ls", kProject});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    QMap<QString, QStringList> rows;
    // Each line of ls output must have five tab-separated fields: type, size, a "YYYY-MM-DD hh:mm"
    // time, permissions and name. Rows are keyed by name.
    for (const QString &line : listed.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 5) << line.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$")).match(fields.at(2)).hasMatch())
            << line.toStdString();
        rows.insert(fields.at(4), fields);
    }
    // QMap keys come sorted by QString order: '.' before letters, upper case before lower case,
    // 'ü' after ASCII. Only the top level of /www is listed, and "Bilder" and "bilder" stay two
    // separate entries.
    EXPECT_EQ(rows.keys(), (QStringList{".htaccess", "Bilder", "bilder", "index.html", "leer.txt", QStringLiteral("über uns")}));
    EXPECT_EQ(rows.value("index.html").at(0), QStringLiteral("f"));
    EXPECT_EQ(rows.value("index.html").at(1), QString::number(siteFiles().value("index.html").size()));
    EXPECT_EQ(rows.value("index.html").at(3), QStringLiteral("rw- r-- r--"));
    EXPECT_EQ(rows.value("Bilder").at(0), QStringLiteral("d"));

    const CliResult sub = site.cli({"ls", kProject, "bilder/2024"});
    ASSERT_EQ(sub.exitCode, 0) << sub.err.toStdString();
    EXPECT_TRUE(sub.out.startsWith(QStringLiteral("f\t20000\t"))) << sub.out.toStdString();
    EXPECT_TRUE(sub.out.endsWith(QStringLiteral("\tfoto 1.jpg\n"))) << sub.out.toStdString();

    // A missing remote folder gives exit code 1, an unknown project 3, and no project at all 64.
    EXPECT_EQ(site.cli({"ls", kProject, "/gibt-es-nicht"}).exitCode, 1);
    EXPECT_EQ(site.cli({"ls", QStringLiteral("Unbekannt")}).exitCode, 3);
    EXPECT_EQ(site.cli({"ls"}).exitCode, 64);
}

TEST(CliClient, GetFetchesTheWholeSiteByteForByte)
{
    ServerSite site;
    SKIP_WITHOUT_SERVER(site);
    QTemporaryDir target;
    const CliResult fetched = site.cli({"get", kProject, "/www", target.path()});
    ASSERT_EQ(fetched.exitCode, 0) << fetched.out.toStdString() << fetched.err.toStdString();
    EXPECT_EQ(filesBelow(target.filePath("www")), siteFiles());
    EXPECT_TRUE(fetched.out.startsWith(QStringLiteral("6 Dateien mit "))) << fetched.out.toStdString();

    // A single file, by a path relative to the project's folder.
    QTemporaryDir single;
    const CliResult one = site.cli({"get", kProject, QStringLiteral("über uns/Grüße an alle.txt"), single.path()});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_EQ(filesBelow(single.path()),
              (QMap<QString, QByteArray>{{QStringLiteral("Grüße an alle.txt"), "Zeile eins\r\nZeile zwei\r\n"}}));

    // A remote file that does not exist ends with exit code 1.
    EXPECT_EQ(site.cli({"get", kProject, "/www/fehlt.txt", single.path()}).exitCode, 1);
}

TEST(CliClient, GetOfAFolderThatListsItselfEndsWithTheRealFilesAndExitOne)
{
    // "www/loop -> ." listed as a plain folder, through LIST and through MLSD: the walk starts
    // below the folder the link leads back to, so only the listing tells the two apart.
    for (const char *faults : {"links-as-folders,no-mlst", "links-as-folders"}) {
        SCOPED_TRACE(faults);
        ServerSite site(QString::fromLatin1(faults));
        SKIP_WITHOUT_SERVER(site);
        ASSERT_TRUE(QFile::link(QStringLiteral("."), site.server.rootFolder() + QStringLiteral("/www/loop")));
        QTemporaryDir target;
        QElapsedTimer clock;
        clock.start();
        const CliResult fetched = site.cli({"get", kProject, "/www", target.path(), "--verbose"});
        // The 20-second bound catches a walk that keeps descending into loop/loop/... instead of
        // skipping it.
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_EQ(filesBelow(target.filePath("www")), siteFiles());
        // Every real file still arrives, but the skipped folder makes the run end with exit code
        // 1, and --verbose names the folder and the path it repeats.
        EXPECT_EQ(fetched.exitCode, 1) << fetched.out.toStdString() << fetched.err.toStdString();
        EXPECT_TRUE(fetched.out.contains(QStringLiteral("1 Ordner übergangen"))) << fetched.out.toStdString();
        EXPECT_TRUE(fetched.out.contains(QStringLiteral("! Ordner übergangen, er zeigt denselben Inhalt wie /www: /www/loop")))
            << fetched.out.toStdString();
    }
}

TEST(CliClient, GetContinuesAPartialFile)
{
    ServerSite site;
    SKIP_WITHOUT_SERVER(site);
    QTemporaryDir target;
    const QByteArray whole = siteFiles().value("Bilder/gross.bin");
    // A leftover "<name>.loftwing-part" holding the first 100000 bytes must be resumed. --verbose
    // echoes commands prefixed "> ", so "REST 100000" proves the download started at that offset.
    // Only the finished file remains afterwards.
    writeFile(target.filePath("gross.bin.loftwing-part"), whole.left(100000));
    const CliResult fetched = site.cli({"get", kProject, "/www/Bilder/gross.bin", target.path(), "--verbose"});
    ASSERT_EQ(fetched.exitCode, 0) << fetched.out.toStdString() << fetched.err.toStdString();
    EXPECT_TRUE(fetched.out.contains(QStringLiteral("> REST 100000"))) << fetched.out.toStdString();
    EXPECT_EQ(filesBelow(target.path()), (QMap<QString, QByteArray>{{"gross.bin", whole}}));
}

TEST(CliClient, AShortDownloadIsNotPutInPlace)
{
    // The server sends half of gross.bin and reports success; the listing said how big it is.
    ServerSite site(QStringLiteral("short-retr@gross.bin"));
    SKIP_WITHOUT_SERVER(site);
    QTemporaryDir target;
    // The existing local file must survive a failed download. With the fault, 150000 of 300000
    // bytes arrive, the run exits 1 and names both counts, and the received bytes stay in the
    // .loftwing-part file beside the old version.
    writeFile(target.filePath("gross.bin"), "die alte Fassung");
    const CliResult fetched = site.cli({"get", kProject, "/www/Bilder/gross.bin", target.path()});
    EXPECT_EQ(fetched.exitCode, 1) << fetched.out.toStdString() << fetched.err.toStdString();
    EXPECT_TRUE(fetched.err.contains(QStringLiteral("! Download unvollständig (150000 von 300000 Bytes)")))
        << fetched.err.toStdString();
    const QByteArray whole = siteFiles().value("Bilder/gross.bin");
    EXPECT_EQ(filesBelow(target.path()), (QMap<QString, QByteArray>{{"gross.bin", "die alte Fassung"},
                                                                     {"gross.bin.loftwing-part", whole.left(150000)}}));
}

TEST(CliClient, GetReplacesLocalFilesWithoutAskingAndSaysHowMany)
{
    ServerSite site;
    SKIP_WITHOUT_SERVER(site);
    QTemporaryDir target;
    // Two local files differ from the server's copies. get overwrites both without a prompt and
    // reports the count, here 2.
    writeFile(target.filePath("www/index.html"), "lokale Arbeit");
    writeFile(target.filePath("www/bilder/2024/foto 1.jpg"), "altes Foto");
    const CliResult fetched = site.cli({"get", kProject, "/www", target.path()});
    ASSERT_EQ(fetched.exitCode, 0) << fetched.out.toStdString() << fetched.err.toStdString();
    EXPECT_EQ(filesBelow(target.filePath("www")), siteFiles());
    EXPECT_TRUE(fetched.out.contains(QStringLiteral(", 2 lokale Dateien ersetzt"))) << fetched.out.toStdString();
}

TEST(CliClient, WithoutTemporaryFilesADownloadWritesStraightToItsName)
{
    const QByteArray whole = siteFiles().value("Bilder/gross.bin");
    const QByteArray leftOver = whole.left(100000);
    // Each case names its fault, the expected exit code and the exact files left in the target
    // afterwards.
    struct Case
    {
        const char *what;
        const char *fault;
        int exitCode;
        QMap<QString, QByteArray> after;
    };
    const Case cases[] = {
        {"a partial file of an earlier attempt is neither continued nor touched", "", 0,
         {{"gross.bin", whole}, {"gross.bin.loftwing-part", leftOver}}},
        {"a transfer that ends short leaves the file itself short", "short-retr@gross.bin", 1,
         {{"gross.bin", whole.left(150000)}, {"gross.bin.loftwing-part", leftOver}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ServerSite site(QString::fromLatin1(c.fault));
        SKIP_WITHOUT_SERVER(site);
        // cbNoTemp is stored in the project in the shared home before get runs. In both cases the
        // leftover .loftwing-part file is neither resumed (no REST) nor changed, and the old
        // gross.bin is overwritten: fully on success, with only 150000 bytes after a short
        // transfer.
        ASSERT_EQ(site.cli({"set", kProject, "cbNoTemp=true"}).exitCode, 0);
        QTemporaryDir target;
        writeFile(target.filePath("gross.bin"), "die alte Fassung");
        writeFile(target.filePath("gross.bin.loftwing-part"), leftOver);
        const CliResult fetched = site.cli({"get", kProject, "/www/Bilder/gross.bin", target.path(), "--verbose"});
        EXPECT_EQ(fetched.exitCode, c.exitCode) << fetched.out.toStdString() << fetched.err.toStdString();
        EXPECT_FALSE(fetched.out.contains(QStringLiteral("> REST"))) << fetched.out.toStdString();
        EXPECT_EQ(filesBelow(target.path()), c.after);
    }
}

// With MLSD and, where the server offers no MLST, with LIST.
class HostileListing : public testing::TestWithParam<const char *>
{
};

TEST_P(HostileListing, NamesNeverLeaveTheTarget)
{
    // The parameter is the server's fault list; "no-mlst" forces the client to read folders with
    // LIST.
    ServerSite site(QString::fromLatin1(GetParam()));
    SKIP_WITHOUT_SERVER(site);
    QTemporaryDir outer;
    // The target "ziel" does not exist yet and lies inside outer, so any name that escapes it
    // would show up as an extra entry in outer.
    const QString target = outer.filePath("ziel");
    // The whole server root is fetched. The run is expected to end with exit code 1.
    const CliResult fetched = site.cli({"get", kProject, "/", target, "--verbose"});
    EXPECT_EQ(fetched.exitCode, 1) << fetched.out.toStdString() << fetched.err.toStdString();
    // The verbose command echo shows which listing command was actually used for the parameter.
    const bool machineListing = !QString::fromLatin1(GetParam()).contains(QLatin1String("no-mlst"));
    EXPECT_TRUE(fetched.out.contains(machineListing ? QStringLiteral("> MLSD") : QStringLiteral("> LIST")))
        << fetched.out.toStdString();
    // Only the harmless file, and "neue", the part of "neue\nzeile" before its line break.
    EXPECT_EQ(QDir(outer.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"ziel"});
    EXPECT_EQ(filesBelow(target), (QMap<QString, QByteArray>{{"harmlos.txt", "boese\n"}, {"neue", "boese\n"}}));
    // These two paths outside the target must not exist either.
    EXPECT_FALSE(QFileInfo::exists(outer.filePath("x")));
    EXPECT_FALSE(QFileInfo::exists(outer.filePath("oben")));
    // The escape character is shown escaped, never raw.
    const QString shown = fetched.out + fetched.err;
    // The name's ESC character must appear as the four characters "\x1b", and no raw 0x1b may
    // appear in either stdout or stderr.
    EXPECT_TRUE(shown.contains(QStringLiteral("farbe\\x1b[31m"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QChar(0x1b)));
}

// Index 0 is the MLSD run and index 1 the LIST run; the name generator gives the instances
// readable names.
INSTANTIATE_TEST_SUITE_P(Listings, HostileListing, testing::Values("hostile-list", "hostile-list,no-mlst"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return info.index == 0 ? std::string("Mlsd") : std::string("List");
                         });

} // namespace
