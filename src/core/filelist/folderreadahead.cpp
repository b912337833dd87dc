#include "core/filelist/folderreadahead.h"

#include "core/base/workerthreads.h"

#include <chrono>

namespace loftwing {

FolderReadAhead::FolderReadAhead(FolderToRead start, WalkOptions options, int threadCount)
    : m_options(std::move(options)), m_start(std::make_unique<Node>())
{
    m_start->folder = std::move(start);
    m_toRead.push_back(m_start.get());
    m_walk.push_back(m_start.get());
    m_workers = std::make_unique<WorkerThreads>(threadCount, [this](int) { work(); });
}

FolderReadAhead::~FolderReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_workChanged.notify_all();
    m_workers.reset();
}

void FolderReadAhead::read(Node &node, FolderListing &listing, std::vector<std::unique_ptr<Node>> &children) const
{
    listing = FolderListing::read(node.folder, m_options);
    children.reserve(listing.subfolders.size());
    for (FolderToRead &subfolder : listing.subfolders) {
        children.push_back(std::make_unique<Node>());
        children.back()->folder = std::move(subfolder);
    }
    listing.subfolders.clear();
}

void FolderReadAhead::offerChildren(const Node &node)
{
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
        m_toRead.push_back(child->get());
}

void FolderReadAhead::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workChanged.wait(lock, [this] { return m_stopping || !m_toRead.empty() || m_reading == 0; });
        if (m_stopping || m_toRead.empty())
            return; // stopped, or every folder is read and no read under way can add more
        Node *node = m_toRead.back();
        m_toRead.pop_back();
        if (node->state != Node::State::Waiting)
            continue;
        node->state = Node::State::Reading;
        ++m_reading;
        lock.unlock();
        FolderListing listing;
        std::vector<std::unique_ptr<Node>> children;
        read(*node, listing, children);
        lock.lock();
        --m_reading;
        if (node->state == Node::State::Reading) {
            node->listing = std::move(listing);
            node->children = std::move(children);
            node->state = Node::State::Read;
            offerChildren(*node);
        }
        m_workChanged.notify_all();
    }
}

const QString *FolderReadAhead::nextFolder()
{
    if (m_walk.empty())
        return nullptr;
    m_current = m_walk.back();
    m_walk.pop_back();
    // The path was set before the node was handed to any worker, and no one changes it.
    return &m_current->folder.path;
}

FolderListing FolderReadAhead::takeListing()
{
    Node &node = *m_current;
    FolderListing listing;
    std::unique_lock lock(m_mutex);
    // A worker at it is done sooner than a second reading here, unless it was put aside.
    if (node.state == Node::State::Reading)
        m_workChanged.wait_for(lock, std::chrono::milliseconds(2), [&node] { return node.state != Node::State::Reading; });
    if (node.state == Node::State::Read) {
        listing = std::move(node.listing);
    } else {
        // No worker has it ready: reading it here is never slower than waiting for one.
        node.state = Node::State::TakenByWalk;
        ++m_reading;
        lock.unlock();
        std::vector<std::unique_ptr<Node>> children;
        read(node, listing, children);
        lock.lock();
        --m_reading;
        node.children = std::move(children);
        offerChildren(node);
        m_workChanged.notify_all();
    }
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
        m_walk.push_back(child->get());
    return listing;
}

} // namespace loftwing
