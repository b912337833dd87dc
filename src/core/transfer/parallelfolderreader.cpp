/*
 * Serves a tree walk's folder listings from the main connection and from a FolderListingPool of
 * extra connections. Every listing passes through note(), which queues the sub-folders to enter.
 * Listings made before the walk asks for them wait in m_listed until listFolder() is called for
 * that folder. collect() drains the pool, both from listFolder()'s loop and from the wait hook set
 * in the constructor, while endConnections() restores the earlier hook before the pool finishes.
 */
#include "core/transfer/parallelfolderreader.h"

#include "core/base/runcontrol.h"
#include "core/client/remotetreewalk.h"
#include "core/ftp/waitcontext.h"

namespace loftwing {

ParallelFolderReader::ParallelFolderReader(RemoteFolderSource &main, RunControl &runControl,
                                           ExtraConnectionSetup setup, const FolderReadOptions &options, int extra,
                                           std::function<void(const QString &)> writeLine)
    : m_main(main),
      m_runControl(runControl),
      m_outerHook(runControl.waitHook()),
      m_setup(std::move(setup)),
      m_options(options),
      m_extra(extra),
      m_pool(std::move(writeLine))
{
    // While the main connection lists a folder, the extra ones are kept busy.
    m_runControl.setWaitHook([this] {
        if (m_outerHook)
            m_outerHook();
        collect();
    });
}

ParallelFolderReader::~ParallelFolderReader()
{
    endConnections();
}

bool ParallelFolderReader::usable() const
{
    return m_main.usable();
}

std::optional<ListingReadResult> ParallelFolderReader::listFolder(const QString &folder)
{
    // The first folder requested becomes the root that note() compares against; later calls never
    // change it.
    if (m_root.isEmpty())
        m_root = folder;
    while (true) {
        collect();
        const auto found = m_listed.find(folder);
        if (found != m_listed.end()) {
            std::optional<ListingReadResult> listing = std::move(found->second);
            m_listed.erase(found);
            return listing;
        }
        if (m_runControl.abortFlag().isSet()) {
            m_pool.stop();
            return std::nullopt;
        }
        if (!m_main.usable())
            return std::nullopt;
        if (!m_pool.isAtWorker(folder)) {
            // Still queued (or never queued): no one lists it sooner than this connection.
            m_pool.take(folder);
            return listOnMain(folder);
        }
        QString next;
        // The wanted folder is at an extra connection, so rather than idle, the main connection
        // lists a queued folder and keeps the listing for when the walk asks for it.
        if (m_pool.takeFirst(next)) {
            m_listed[next] = listOnMain(next);
            continue;
        }
        // Nothing left to take: wait one slice for the extra connections' reports, then check
        // again.
        m_pool.serve(ftp::kWaitSliceMs);
        if (m_outerHook)
            m_outerHook();
    }
}

std::optional<ListingReadResult> ParallelFolderReader::listOnMain(const QString &folder)
{
    std::optional<ListingReadResult> listing = m_main.listFolder(folder);
    note(folder, listing);
    return listing;
}

void ParallelFolderReader::collect()
{
    if (!m_pool.started())
        return;
    if (m_runControl.abortFlag().isSet())
        m_pool.stop();
    // A wait of 0 only delivers reports already in, without blocking.
    m_pool.serve(0);
    for (ListedFolder &listed : m_pool.takeListed()) {
        note(listed.folder, listed.listing);
        m_listed[listed.folder] = std::move(listed.listing);
    }
}

void ParallelFolderReader::note(const QString &folder, const std::optional<ListingReadResult> &listing)
{
    if (!listing)
        return;
    const QByteArray contents = RemoteTreeWalk::contentsOf(*listing);
    // A folder whose contents match one above it is not entered: it is not recorded and its
    // sub-folders are not queued.
    if (!RemoteTreeWalk::folderAboveWithContents(m_root, folder, contents, m_walked).isEmpty())
        return;
    m_walked.emplace(folder, contents);
    const QStringList folders = RemoteTreeWalk::foldersToEnter(folder, *listing);
    if (folders.isEmpty())
        return;
    // The pool starts with the first folder that has sub-folders to enter; with m_extra of 0 it is
    // never started.
    if (!m_pool.started() && m_extra > 0)
        m_pool.start(m_setup, m_options, m_extra);
    for (const QString &below : folders)
        m_pool.queue(below);
}

void ParallelFolderReader::endConnections()
{
    if (m_ended)
        return;
    m_ended = true;
    // The hook goes back first, so collect() no longer runs while the pool is finishing.
    m_runControl.setWaitHook(m_outerHook);
    if (m_runControl.abortFlag().isSet())
        m_pool.stop();
    if (m_pool.started())
        m_pool.finish(m_outerHook);
}

void ParallelFolderReader::finish()
{
    endConnections();
    m_main.finish();
}

} // namespace loftwing
