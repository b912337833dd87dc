// The file-system work of the list on worker threads: the walk with its folders read ahead and
// the facts of the change check gathered in parallel must give what the same work on one thread
// gives, in the same order.

#include "core/base/pathtext.h"
#include "core/filelist/filewalker.h"
#include "core/filelist/parallelstat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace loftwing;

namespace {

class ParallelWalkTest : public testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString m_root = QDir::cleanPath(m_dir.path()) + QStringLiteral("/");

    void write(const QString &relative, int size = 1)
    {
        QDir().mkpath(QFileInfo(m_root + relative).absolutePath());
        QFile file(m_root + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }
    void link(const QString &target, const QString &relative)
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(m_root + relative).constData()), 0);
    }

    // Folders with files, empty folders, deep ones, and names listed that a stat no longer finds:
    // links whose targets are gone, as files deleted between a folder's listing and the stat
    // of its names look to the walk.
    void makeTree()
    {
        for (int top = 0; top < 6; ++top) {
            for (int file = 0; file < 3 + top; ++file)
                write(QStringLiteral("o%1/d%2.html").arg(top).arg(file), file + top);
            for (int sub = 0; sub < top % 3; ++sub) {
                write(QStringLiteral("o%1/u%2/tief/x.css").arg(top).arg(sub), 7);
                write(QStringLiteral("o%1/u%2/y.gif").arg(top).arg(sub), 9);
                link(m_root + QStringLiteral("weg.html"), QStringLiteral("o%1/u%2/verschwunden.html").arg(top).arg(sub));
            }
            QDir().mkpath(m_root + QStringLiteral("o%1/leer").arg(top));
        }
        write(QStringLiteral("index.html"));
        write(QStringLiteral("Ölbild.jpg"));
        link(m_root + QStringLiteral("gibtsnicht"), QStringLiteral("kaputt.html"));
        link(m_root + QStringLiteral("o1"), QStringLiteral("o1/zurueck"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(m_root + QStringLiteral("o2/pipe")).constData(), 0600), 0);
    }

    // What the walk reports, as lines in the order reported.
    QStringList walked(FileWalker &walker)
    {
        QStringList lines;
        walker.recursive = true;
        walker.onFolder = [&](const QString &folder) { lines << QStringLiteral("folder ") + folder; };
        walker.onFile = [&](const QString &folder, const DirectoryEntry &entry) {
            lines << QStringLiteral("file %1%2 %3 %4").arg(folder, entry.name).arg(entry.size).arg(entry.modifiedSeconds);
        };
        walker.onSkipped = [&](const QString &message) { lines << message; };
        walker.walkNotMatching(m_root);
        return lines;
    }

    // The same walk on one thread, by the rules FileWalker documents: a folder's listing in its
    // order, each name stat-ed when it comes, then the subfolders depth first.
    QStringList walkedOnOneThread()
    {
        QStringList lines;
        std::function<void(const QString &, std::vector<ino_t>)> walk = [&](const QString &folder,
                                                                            std::vector<ino_t> ancestors) {
            lines << QStringLiteral("folder ") + folder;
            QList<QPair<QString, ino_t>> subfolders;
            DIR *directory = ::opendir(QFile::encodeName(folder).constData());
            while (const dirent *item = ::readdir(directory)) {
                if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
                    continue;
                struct stat status;
                if (::fstatat(::dirfd(directory), item->d_name, &status, 0) != 0)
                    continue;
                const QString name = QFile::decodeName(item->d_name);
                if (S_ISDIR(status.st_mode)) {
                    if (std::find(ancestors.begin(), ancestors.end(), status.st_ino) != ancestors.end())
                        lines << QStringLiteral("! Ordner übersprungen, er verweist auf sich selbst: ") + folder + name + "/";
                    else
                        subfolders.append({folder + name + QLatin1Char('/'), status.st_ino});
                } else if (S_ISREG(status.st_mode)) {
                    lines << QStringLiteral("file %1%2 %3 %4").arg(folder, name).arg(status.st_size).arg(status.st_mtim.tv_sec);
                }
            }
            ::closedir(directory);
            for (const auto &[path, inode] : subfolders) {
                std::vector<ino_t> below = ancestors;
                below.push_back(inode);
                walk(path, below);
            }
        };
        struct stat root;
        ::stat(QFile::encodeName(m_root).constData(), &root);
        walk(m_root, {root.st_ino});
        return lines;
    }
};

TEST_F(ParallelWalkTest, WalkReportsWhatAWalkOnOneThreadReportsInTheSameOrder)
{
    makeTree();
    FileWalker walker;
    const QStringList lines = walked(walker);
    EXPECT_EQ(lines, walkedOnOneThread());
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("verschwunden"))) << "a name gone by the stat is passed over";
    EXPECT_EQ(walker.filesSeen, 33 + 6 * 2 + 2) << "the top folders, their subfolders, the root";

    // Stopping in the middle ends the walk at once, whatever the workers have read ahead.
    FileWalker stopping;
    QStringList reported;
    stopping.recursive = true;
    stopping.onFile = [&](const QString &folder, const DirectoryEntry &entry) {
        reported << folder + entry.name;
        stopping.stopRequested = reported.size() == 5;
    };
    stopping.walkNotMatching(m_root);
    QStringList firstFive;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("file ")) && firstFive.size() < 5)
            firstFive << line.section(QLatin1Char(' '), 1, 1);
    }
    EXPECT_EQ(reported, firstFive);
}

TEST_F(ParallelWalkTest, GatheredFactsEqualOneStatPerPathInListOrder)
{
    makeTree();
    // Enough files in one folder that the runs of both workers begin and end inside it.
    for (int i = 0; i < 1300; ++i)
        write(QStringLiteral("viele/f%1.txt").arg(i), i % 50);
    std::vector<QString> names;
    for (int i = 0; i < 1300; ++i) {
        names.push_back(QStringLiteral("..\\viele\\f%1.txt").arg(i));
        if (i % 97 == 0)
            names.push_back(QStringLiteral("..\\o%1\\d1.html").arg(i % 6));
    }
    for (const char *name : {"..\\index.html", "..\\Ölbild.jpg", "..\\fehlt.html", "..\\nirgends\\a.html",
                             "..\\o3", "..\\o2\\pipe", "..\\kaputt.html", "..\\o1\\zurueck\\d0.html", "..\\O1\\d0.html",
                             "..\\o1\\", "..", ""})
        names.push_back(QString::fromUtf8(name));
    names.push_back(QStringLiteral("..\\") + QChar(0xD800) + QStringLiteral(".html")); // only a damaged list has this

    ParallelStat gathering(m_root, names);
    int pauses = 0;
    ASSERT_TRUE(gathering.run([&] { ++pauses; }, 2));
    ASSERT_EQ(gathering.facts().size(), names.size());
    int found = 0;
    for (size_t row = 0; row < names.size(); ++row) {
        const LocalFileFacts expected = LocalFileFacts::of(m_root + pathtext::unixFullName(names[row]));
        const LocalFileFacts &gathered = gathering.facts()[row];
        EXPECT_EQ(gathered.exists, expected.exists) << names[row].toStdString();
        EXPECT_EQ(gathered.size, expected.size) << names[row].toStdString();
        EXPECT_EQ(gathered.modifiedSeconds, expected.modifiedSeconds) << names[row].toStdString();
        found += gathered.exists ? 1 : 0;
    }
    EXPECT_EQ(found, 1300 + 14 + 3) << "the files of viele, o*/d1.html, index.html, Ölbild.jpg, zurueck/d0.html";
    EXPECT_EQ(gathering.done(), qsizetype(names.size()));

    // A row whose name changed meanwhile is asked about anew.
    EXPECT_TRUE(gathering.factsOf(0, QStringLiteral("..\\viele\\f0.txt")).exists);
    EXPECT_FALSE(gathering.factsOf(0, QStringLiteral("..\\viele\\f0.txt.alt")).exists);
    EXPECT_TRUE(gathering.factsOf(qsizetype(names.size()), QStringLiteral("..\\index.html")).exists);

    // Taken one after the other while the workers gather ahead (the change check's way), the
    // facts are the same; once stopped, no wait succeeds.
    ParallelStat inOrder(m_root, names);
    inOrder.start(2);
    for (size_t row = 0; row < names.size(); ++row) {
        ASSERT_TRUE(inOrder.waitFor(qsizetype(row), {}));
        EXPECT_EQ(inOrder.facts()[row].exists, gathering.facts()[row].exists) << names[row].toStdString();
        EXPECT_EQ(inOrder.facts()[row].size, gathering.facts()[row].size) << names[row].toStdString();
    }
    ParallelStat stopped(m_root, names);
    stopped.start(1);
    stopped.stop();
    EXPECT_FALSE(stopped.waitFor(qsizetype(names.size()) - 1, {}));
}

} // namespace
