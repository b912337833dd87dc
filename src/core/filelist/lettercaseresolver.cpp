/*
 * Keeps the root's subfolders and their folded names from one listing in the constructor, then
 * answers respelled by walking, on first need only, the root subfolder whose folded name matches
 * the entry's first folder, recording each folder's entry form under its folded form. The folder
 * found there has its files listed once by filesOf and cached, and the folded file name picks the
 * spelling on disk. m_walked keeps each subfolder from being walked twice, and with m_walkAll the
 * whole tree is walked once under one shared key.
 */
#include "core/filelist/lettercaseresolver.h"

#include "core/base/pathtext.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>

namespace loftwing {

LetterCaseResolver::LetterCaseResolver(const QString &rootFolder) : m_root(rootFolder)
{
    // Every folder below the root, hidden ones too, as FileWalker walks them.
    m_options.recursive = true;
    m_options.includeHiddenFolders = true;
    m_options.foldersOnly = true;
    QString start = m_root;
    // The trailing slash goes except when the root is "/" alone, so that appending "/" below does
    // not double it.
    if (start.size() > 1 && start.endsWith(QLatin1Char('/')))
        start.chop(1);
    FolderIdentity identity;
    bool isFolder = false;
    // An empty root, a failed identity lookup or a path that is no folder leaves m_topFolders
    // empty, so respelled never finds a folder and always answers empty.
    if (start.isEmpty() || !folderIdentityOf(AT_FDCWD, QFile::encodeName(start).constData(), identity, isFolder)
        || !isFolder)
        return;
    const FolderListing top = FolderListing::read({start + QLatin1Char('/'), {identity}}, m_options);
    for (const FolderToRead &folder : top.subfolders) {
        // A subfolder's path is start, "/", name and "/": for start "/w" and path "/w/Bilder/",
        // mid drops "/w/" and chopped drops the last slash, giving "Bilder".
        const QString name = folder.path.mid(start.size() + 1).chopped(1);
        m_walkAll = m_walkAll || name.contains(QLatin1Char('\\'));
        m_topFolded.push_back(name.toCaseFolded());
    }
    m_topFolders = top.subfolders;
}

void LetterCaseResolver::collect(const FolderToRead &start)
{
    // On this thread: one subfolder of the root is mostly small, and threads of their own would
    // cost more than they save. Depth first, as the walk goes.
    std::vector<FolderToRead> stack{start};
    while (!stack.empty()) {
        const FolderToRead folder = std::move(stack.back());
        stack.pop_back();
        const QString entryForm = QStringLiteral("..\\") + pathtext::slashesToBackslashes(folder.path.mid(m_root.size()));
        m_folders.insert(entryForm.toCaseFolded(), entryForm);
        FolderListing listing = FolderListing::read(folder, m_options);
        // Pushed in reverse so the first subfolder found is popped first, keeping the walk's
        // order.
        for (auto subfolder = listing.subfolders.rbegin(); subfolder != listing.subfolders.rend(); ++subfolder)
            stack.push_back(std::move(*subfolder));
    }
}

void LetterCaseResolver::walkBelow(const QString &firstFolded)
{
    // With m_walkAll every request uses the empty key, so the first one walks the whole tree and
    // all later ones return at once.
    const QString key = m_walkAll ? QString() : firstFolded;
    if (m_walked.contains(key))
        return;
    m_walked.insert(key);
    for (size_t i = 0; i < m_topFolders.size(); ++i) {
        if (m_walkAll || m_topFolded[i] == firstFolded)
            collect(m_topFolders[i]);
    }
}

QString LetterCaseResolver::respelled(const QString &entryName)
{
    const qsizetype lastBackslash = entryName.lastIndexOf(QLatin1Char('\\'));
    // With no backslash lastBackslash is -1 and folderPart is empty, so the prefix check below
    // answers empty.
    const QString folderPart = entryName.left(lastBackslash + 1);
    const QString folded = folderPart.toCaseFolded();
    // Entry forms of folders begin with "..\" and the name of a subfolder of the root.
    if (!folded.startsWith(QLatin1String("..\\")))
        return {};
    // The search starts after "..\": for "..\bilder\a.jpg" the folded folder part is "..\bilder\",
    // firstEnd is 9 and the first folder is "bilder".
    const qsizetype firstEnd = folded.indexOf(QLatin1Char('\\'), 3);
    if (firstEnd < 0)
        return {};
    walkBelow(folded.mid(3, firstEnd - 3));
    const auto folder = m_folders.constFind(folded);
    if (folder == m_folders.cend())
        return {};
    const QHash<QString, QString> &files = filesOf(*folder);
    const auto file = files.constFind(entryName.mid(lastBackslash + 1).toCaseFolded());
    // The answer joins the folder's entry form as recorded with the file name as the folder
    // listing spells it.
    return file == files.cend() ? QString() : *folder + *file;
}

const QHash<QString, QString> &LetterCaseResolver::filesOf(const QString &folderEntryForm)
{
    auto cached = m_files.find(folderEntryForm);
    if (cached != m_files.end())
        return *cached;
    QHash<QString, QString> files;
    const QString path = m_root + pathtext::unixFullName(folderEntryForm);
    // When the folder cannot be opened, the empty map is cached all the same, so it is not tried
    // again.
    if (DIR *directory = ::opendir(QFile::encodeName(path).constData())) {
        while (const dirent *item = ::readdir(directory)) {
            const QString name = QFile::decodeName(item->d_name);
            files.insert(name.toCaseFolded(), name);
        }
        ::closedir(directory);
    }
    return *m_files.insert(folderEntryForm, files);
}

} // namespace loftwing
