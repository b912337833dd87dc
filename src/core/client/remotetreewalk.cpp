#include "core/client/remotetreewalk.h"

#include "core/base/abortflag.h"
#include "core/base/logsink.h"
#include "core/ftp/ftpreplyparser.h"
#include "core/remote/remotelisting.h"

#include <algorithm>
#include <set>

namespace loftwing {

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

RemoteTree RemoteTreeWalk::walk(const QString &start, const QString &filter, WalkMode mode)
{
    RemoteTree tree;
    tree.mode = mode;
    tree.root = rootOf(start);

    std::set<QString> queue{tree.root};
    // Folders known by MLSD's unique fact: a link back to a folder already queued is not followed.
    std::set<QString> uniques;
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
        for (const QString &line : listing->unrecognisedLines) {
            m_log.writeToLog(QStringLiteral("! Directory Stuktur nicht erkannt!"));
            m_log.writeToLog(QStringLiteral("! ") + ftp::escapeControlCharacters(line));
        }
        if (!listing->conversionError.isEmpty())
            m_log.writeToLog(QStringLiteral("! ") + listing->conversionError);

        const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
        for (const ListingEntry &entry : listing->entries) {
            if (entry.isFolder && (entry.name == QLatin1String(".") || entry.name == QLatin1String(".."))) {
                if (entry.name == QLatin1String(".") && !entry.unique.isEmpty())
                    uniques.insert(entry.unique);
                continue;
            }
            // A link as LIST shows it: "name -> target"; the server acts on the name.
            const QString name = entry.isLink ? entry.name.section(QStringLiteral(" -> "), 0, 0) : entry.name;
            if (!isSingleComponent(name)) {
                m_log.writeToLog(QStringLiteral("! Name vom Server übergangen: ") + prefix
                                 + ftp::escapeControlCharacters(entry.name));
                continue;
            }
            if (entry.isFolder) {
                if (entry.isLink) {
                    // A deletion removes the link itself (DELE never reaches its target);
                    // otherwise a link is not followed.
                    if (mode == WalkMode::Delete)
                        tree.files.append({prefix + name, entry.dateText, entry.attributes, -1});
                    continue;
                }
                if (!entry.unique.isEmpty() && !uniques.insert(entry.unique).second) {
                    m_log.writeToLog(QStringLiteral("+ Ordner schon gesehen, übergangen: ") + prefix
                                     + ftp::escapeControlCharacters(entry.name));
                    continue;
                }
                queue.insert(prefix + name);
                continue;
            }
            if (!filter.isEmpty() && !name.contains(filter, Qt::CaseSensitive))
                continue;
            tree.files.append({prefix + name, entry.dateText, entry.attributes, entry.size});
            tree.totalSize += std::max<qint64>(entry.size, 0);
        }
    }
    // A connection lost during the last listing leaves that folder unread too.
    tree.complete = next == queue.end() && !m_abortFlag.isSet() && m_source.usable();
    for (const QString &folder : queue)
        tree.folders.append(folder);
    return tree;
}

} // namespace loftwing
