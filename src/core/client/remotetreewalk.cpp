#include "core/client/remotetreewalk.h"

#include "core/base/abortflag.h"
#include "core/base/logsink.h"
#include "core/ftp/ftpreplyparser.h"
#include "core/ftp/listingparser.h"
#include "core/remote/remotelisting.h"

#include <QCryptographicHash>

#include <algorithm>
#include <map>
#include <set>

namespace loftwing {

namespace {

// The folder above a path below root; empty for root itself.
QString parentBelow(const QString &root, const QString &folder)
{
    if (folder == root)
        return {};
    const qsizetype slash = folder.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

bool tooDeep(const QString &path)
{
    return path.count(u'/') > kMaximumFolderDepth || path.size() > kMaximumFolderPathLength;
}

// What the walk makes of one entry of a folder's listing.
enum class EntryRole {
    Self,       // "." or "..": the folder itself or the one above
    BadName,    // a name that cannot be one path component
    FolderLink, // a link shown as a folder: never entered
    TooDeep,    // a folder beyond the depth or path length allowed
    Folder,     // a folder to enter, unless its unique fact was seen before
    File,
};

struct PlacedEntry
{
    EntryRole role;
    QString path; // prefix and the name the server acts on
};

PlacedEntry place(const QString &prefix, const ListingEntry &entry)
{
    if (entry.isFolder && (entry.name == QLatin1String(".") || entry.name == QLatin1String("..")))
        return {EntryRole::Self, {}};
    // A link as LIST shows it: "name -> target"; the server acts on the name.
    const QString name = entry.isLink ? entry.name.section(QStringLiteral(" -> "), 0, 0) : entry.name;
    if (!RemoteTreeWalk::isSingleComponent(name))
        return {EntryRole::BadName, {}};
    const QString path = prefix + name;
    if (!entry.isFolder)
        return {EntryRole::File, path};
    if (entry.isLink)
        return {EntryRole::FolderLink, path};
    return {tooDeep(path) ? EntryRole::TooDeep : EntryRole::Folder, path};
}

QString prefixOf(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

QStringList RemoteTree::foldersDeepestFirst() const
{
    // A child's path extends its parent's, so it sorts after it; backwards, children come first.
    QStringList ordered = folders;
    std::sort(ordered.begin(), ordered.end());
    std::reverse(ordered.begin(), ordered.end());
    return ordered;
}

RemoteTreeWalk::RemoteTreeWalk(RemoteFolderSource &source, const AbortFlag &abortFlag, LogSink &log)
    : m_source(source), m_abortFlag(abortFlag), m_log(log)
{
}

QString RemoteTreeWalk::rootOf(const QString &start)
{
    QString root = start;
    if (root.endsWith(u'/') || root.endsWith(u'\\'))
        root.chop(1);
    return root.isEmpty() ? QStringLiteral("/") : root;
}

bool RemoteTreeWalk::isSingleComponent(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
           && !name.contains(QChar(u'\0'));
}

QByteArray RemoteTreeWalk::contentsOf(const ListingReadResult &listing)
{
    QStringList lines;
    lines.reserve(listing.entries.size());
    for (const ListingEntry &entry : listing.entries) {
        lines.append((entry.isFolder ? QStringLiteral("d|") : QStringLiteral("f|")) + QString::number(entry.size)
                     + u'|' + entry.dateText + u'|' + entry.attributes + u'|' + entry.name);
    }
    lines.sort();
    return QCryptographicHash::hash(lines.join(u'\n').toUtf8(), QCryptographicHash::Sha256);
}

QString RemoteTreeWalk::folderAboveWithContents(const QString &root, const QString &folder, const QByteArray &contents,
                                                const std::map<QString, QByteArray> &walked)
{
    for (QString above = parentBelow(root, folder); !above.isEmpty(); above = parentBelow(root, above)) {
        const auto known = walked.find(above);
        if (known != walked.end() && known->second == contents)
            return above;
    }
    return {};
}

QStringList RemoteTreeWalk::foldersToEnter(const QString &folder, const ListingReadResult &listing)
{
    QStringList folders;
    const QString prefix = prefixOf(folder);
    for (const ListingEntry &entry : listing.entries) {
        const PlacedEntry placed = place(prefix, entry);
        if (placed.role == EntryRole::Folder)
            folders.append(placed.path);
    }
    return folders;
}

RemoteTree RemoteTreeWalk::walk(const QString &start, const QString &filter, WalkMode mode)
{
    RemoteTree tree;
    tree.mode = mode;
    tree.root = rootOf(start);

    std::set<QString> queue{tree.root};
    // Folders known by MLSD's unique fact: a link back to a folder already queued is not followed.
    std::set<QString> uniques;
    // What each folder walked so far lists, to tell a folder that shows one above it again.
    std::map<QString, QByteArray> contents;
    auto next = queue.begin();
    for (; next != queue.end(); ++next) {
        if (m_abortFlag.isSet() || !m_source.usable())
            break;
        const QString &folder = *next;
        const std::optional<ListingReadResult> listing = m_source.listFolder(folder);
        if (!listing) {
            tree.unreadFolders.append(folder);
            continue;
        }
        const QByteArray listed = contentsOf(*listing);
        const QString same = folderAboveWithContents(tree.root, folder, listed, contents);
        if (!same.isEmpty()) {
            m_log.writeToLog(QStringLiteral("! Ordner übergangen, er zeigt denselben Inhalt wie ")
                             + ftp::escapeControlCharacters(same) + QStringLiteral(": ")
                             + ftp::escapeControlCharacters(folder));
            tree.skippedFolders.append(folder);
            continue;
        }
        contents.emplace(folder, listed);
        for (const QString &line : listing->unrecognisedLines) {
            m_log.writeToLog(QStringLiteral("! Directory Stuktur nicht erkannt!"));
            m_log.writeToLog(QStringLiteral("! ") + ftp::escapeControlCharacters(line));
        }
        for (const QString &line : listing->sizeErrorLines)
            m_log.writeToLog(QStringLiteral("! ") + ftp::sizeErrorText(line));
        tree.skippedLines += int(listing->skippedLines());

        const QString prefix = prefixOf(folder);
        for (const ListingEntry &entry : listing->entries) {
            const PlacedEntry placed = place(prefix, entry);
            switch (placed.role) {
            case EntryRole::Self:
                if (entry.name == QLatin1String(".") && !entry.unique.isEmpty())
                    uniques.insert(entry.unique);
                break;
            case EntryRole::BadName:
                m_log.writeToLog(QStringLiteral("! Name vom Server übergangen: ") + prefix
                                 + ftp::escapeControlCharacters(entry.name));
                break;
            case EntryRole::FolderLink:
                // A deletion removes the link itself (DELE never reaches its target);
                // otherwise a link is not followed.
                if (mode == WalkMode::Delete)
                    tree.files.append({placed.path, entry.dateText, entry.attributes, -1});
                break;
            case EntryRole::TooDeep:
            case EntryRole::Folder:
                if (!entry.unique.isEmpty() && !uniques.insert(entry.unique).second) {
                    m_log.writeToLog(QStringLiteral("+ Ordner schon gesehen, übergangen: ") + prefix
                                     + ftp::escapeControlCharacters(entry.name));
                } else if (placed.role == EntryRole::TooDeep) {
                    const QString &path = placed.path;
                    const QString shown = path.size() > 200 ? path.left(200) + QStringLiteral("...") : path;
                    m_log.writeToLog(QStringLiteral("! Ordner übergangen, zu tief verschachtelt: ")
                                     + ftp::escapeControlCharacters(shown));
                    tree.skippedFolders.append(path);
                } else {
                    queue.insert(placed.path);
                }
                break;
            case EntryRole::File:
                if (!filter.isEmpty() && !placed.path.mid(prefix.size()).contains(filter, Qt::CaseSensitive))
                    break;
                tree.files.append({placed.path, entry.dateText, entry.attributes, entry.size});
                tree.totalSize += std::max<qint64>(entry.size, 0);
                break;
            }
        }
    }
    // A connection lost during the last listing leaves that folder unread too.
    tree.complete = next == queue.end() && !m_abortFlag.isSet() && m_source.usable();
    for (const QString &folder : queue) {
        if (!tree.skippedFolders.contains(folder))
            tree.folders.append(folder);
    }
    return tree;
}

} // namespace loftwing
