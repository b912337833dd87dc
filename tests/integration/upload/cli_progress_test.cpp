// The progress line of loftwing-cli upload: drawn on a terminal (a pseudo-terminal made by
// script(1)), never longer than the terminal is wide, and gone from the screen before the
// run's own lines and at the end; on a pipe not a single control sequence.
#include "integration/clirunner.h"
#include "support/ftptestservers.h"
#include "support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;
using loftwing::test::CliResult;
using loftwing::test::PyftpdlibServer;
using loftwing::test::runCli;

namespace {

const QString kProject = QStringLiteral("Seite");
constexpr int kColumns = 60;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The lines a terminal shows after this output: "\r" goes back to the line's start, ESC [ K
// erases to its end, a new line keeps the line.
QStringList screenLines(const QString &output)
{
    QStringList lines;
    QString line;
    qsizetype column = 0;
    for (qsizetype i = 0; i < output.size(); ++i) {
        const QChar character = output.at(i);
        if (character == u'\r') {
            column = 0;
        } else if (character == u'\n') {
            lines.append(line);
            line.clear();
            column = 0;
        } else if (output.mid(i, 3) == QLatin1String("\x1b[K")) {
            line.truncate(column);
            i += 2;
        } else {
            if (column < line.size())
                line[column] = character;
            else
                line.append(character);
            ++column;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// The texts drawn as progress lines: what follows a "\r" ESC [ K and is taken back by the next
// "\r" (a line that ends with a new line is the program's own, printed after an erase).
QStringList drawnLines(const QString &output)
{
    QStringList drawn;
    const QString erase = QStringLiteral("\r\x1b[K");
    for (qsizetype at = output.indexOf(erase); at >= 0; at = output.indexOf(erase, at + 1)) {
        qsizetype end = at + erase.size();
        while (end < output.size() && output.at(end) != u'\r' && output.at(end) != u'\n')
            ++end;
        const QString text = output.mid(at + erase.size(), end - at - erase.size());
        const bool takenBack = end < output.size() && output.mid(end, 2) != QLatin1String("\r\n");
        if (!text.isEmpty() && takenBack)
            drawn.append(text);
    }
    return drawn;
}

TEST(CliProgress, UploadOnATerminalDrawsTheLineAndLeavesOnlyItsReport)
{
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        GTEST_SKIP() << "script(1) is not installed";
    PyftpdlibServer server;
    PyftpdlibServer::Options options;
    options.fault = QStringLiteral("slow");
    options.delayMs = 40;
    const QString skipReason = server.start(options);
    if (!skipReason.isEmpty())
        GTEST_SKIP() << skipReason.toStdString();

    QTemporaryDir home;
    QTemporaryDir site;
    for (int i = 1; i <= 6; ++i)
        writeFile(site.filePath(QStringLiteral("ordner/datei-%1.bin").arg(i)), test::patternBytes(40000 * i, i));
    const CliResult created = runCli(home.path(),
                                     {"new", kProject, "--root", site.path(), "--host", server.host(), "--user",
                                      PyftpdlibServer::user(), "--port", QString::number(server.port()), "--type",
                                      "1", "--parallel", "2", "--password-stdin"},
                                     PyftpdlibServer::password().toUtf8() + '\n');
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();

    // script(1) runs the upload on a pseudo-terminal without a size: the width is $COLUMNS.
    QProcessEnvironment environment = loftwing::test::cliEnvironment();
    environment.insert(QStringLiteral("LOFTWING_HOME"), home.path());
    environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
    environment.insert(QStringLiteral("COLUMNS"), QString::number(kColumns));
    const QString command = QStringLiteral("'%1' upload %2").arg(QStringLiteral(LOFTWING_CLI_PATH), kProject);
    const CliResult onTerminal = loftwing::test::runCliProgram(
        script, environment, {QStringLiteral("-qefc"), command, QStringLiteral("/dev/null")});
    ASSERT_EQ(onTerminal.exitCode, 0) << onTerminal.out.toStdString() << onTerminal.err.toStdString();

    const QStringList drawn = drawnLines(onTerminal.out);
    ASSERT_FALSE(drawn.isEmpty()) << onTerminal.out.toStdString();
    for (const QString &line : drawn) {
        EXPECT_TRUE(line.contains(QStringLiteral("/6 Dateien"))) << line.toStdString();
        EXPECT_LT(line.size(), kColumns) << line.toStdString();
    }
    EXPECT_EQ(screenLines(onTerminal.out),
              QStringList{kProject + QStringLiteral(": 6 gesendet, 0 fehlgeschlagen, 0 gelöscht, 0 nicht gelöscht")})
        << onTerminal.out.toStdString();

    // On a pipe the same kind of run prints its report alone.
    writeFile(site.filePath(QStringLiteral("ordner/datei-1.bin")), test::patternBytes(1000, 9));
    {
        // A minute later, so that the check sees the change whatever second the first run ended in.
        QFile changed(site.filePath(QStringLiteral("ordner/datei-1.bin")));
        ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
        ASSERT_TRUE(changed.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
    const CliResult onPipe = loftwing::test::runCliProgram(QStringLiteral(LOFTWING_CLI_PATH), environment,
                                                           {QStringLiteral("upload"), kProject});
    EXPECT_EQ(onPipe.exitCode, 0) << onPipe.err.toStdString();
    EXPECT_EQ(onPipe.err, kProject + QStringLiteral(": 1 gesendet, 0 fehlgeschlagen, 0 gelöscht, 0 nicht gelöscht\n"));
    EXPECT_EQ(onPipe.out, QString());
}

} // namespace
