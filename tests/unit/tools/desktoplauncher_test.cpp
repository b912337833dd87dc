#include "core/tools/desktoplauncher.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

QString execLine(const QString &program)
{
    for (const QString &line : desktoplauncher::text(program, QStringLiteral("/i.png")).split(u'\n')) {
        if (line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return {};
}

TEST(DesktopLauncher, TheExecLineQuotesWhatTheDesktopWouldSplitOrExpand)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/usr/bin/loftwing", "/usr/bin/loftwing"},
        {"/opt/mein programm/loftwing", "\"/opt/mein programm/loftwing\""},
        {"/opt/$HOME/loftwing", "\"/opt/\\\\$HOME/loftwing\""},
        {"/opt/a\"b/loftwing", "\"/opt/a\\\\\"b/loftwing\""},
        {"/opt/100%/loftwing", "/opt/100%%/loftwing"},
    };
    for (const auto &[program, expected] : cases)
        EXPECT_EQ(execLine(QString::fromUtf8(program)), QString::fromUtf8(expected)) << program;
}

TEST(DesktopLauncher, WrittenExecutableAndRemoved)
{
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("Schreibtisch"));
    EXPECT_FALSE(desktoplauncher::exists(folder));
    ASSERT_TRUE(desktoplauncher::write(folder, QStringLiteral("/usr/bin/loftwing"), QStringLiteral("/i.png")));
    EXPECT_TRUE(desktoplauncher::exists(folder));
    const QString file = folder + QStringLiteral("/Loftwing.desktop");
    EXPECT_TRUE(QFile::permissions(file) & QFile::ExeOwner) << "desktops start only executable launchers";
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("[Desktop Entry]\nType=Application\nName=Loftwing\n"));
    EXPECT_TRUE(desktoplauncher::remove(folder));
    EXPECT_FALSE(desktoplauncher::exists(folder));
    EXPECT_FALSE(desktoplauncher::write(QString(), QStringLiteral("/usr/bin/loftwing"), QString()))
        << "no folder for the place: nothing written";
}

} // namespace
