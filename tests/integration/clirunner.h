#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace loftwing::test {

// What a run of loftwing-cli gave.
struct CliResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The environment of this test program for a loftwing-cli it starts, without the session bus,
// so that the program never keeps a password in the user's keyring.
inline QProcessEnvironment cliEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

// Runs a loftwing-cli executable in the environment given, feeding input to its standard input.
inline CliResult runCliProgram(const QString &program, const QProcessEnvironment &environment,
                               const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (process.waitForFinished(60000))
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    // A run that hangs is asked to stop as Ctrl+C would, so that its output shows where it was.
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(5000);
    return {-1, QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())
                + QStringLiteral("\n[loftwing-cli did not end within 60 s and was stopped]\n")};
}

// Runs loftwing-cli with its program folder at home, feeding input to its standard input.
inline CliResult runCli(const QString &home, const QStringList &arguments, const QByteArray &input = {})
{
    QProcessEnvironment environment = cliEnvironment();
    environment.insert(QStringLiteral("LOFTWING_HOME"), home);
    return runCliProgram(QStringLiteral(LOFTWING_CLI_PATH), environment, arguments, input);
}

} // namespace loftwing::test
