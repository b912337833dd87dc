// loftwing-cli: the program's core without windows, for scripts, cron and systemd timers.

#include "cli/commandline.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("loftwing-cli"));
    return loftwing::cli::run(QCoreApplication::arguments().mid(1));
}
