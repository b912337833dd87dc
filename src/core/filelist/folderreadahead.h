#pragma once

#include "core/filelist/folderlisting.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace loftwing {

class WorkerThreads;

// Reads the folders of a walk on worker threads ahead of the thread that walks, which takes them
// in the order of a walk on one thread: depth first, a folder, then each of its subfolders in
// the order found, each with everything below it, before the next subfolder. The workers read
// in that order as well (the next folders of the walk first). The walking thread hardly waits
// for a worker: a folder no worker has begun it reads itself, one a worker is reading it waits
// for at most 2 ms before it reads it itself (the worker's listing is then dropped). Each listing is read in one piece, so a folder changed while it is
// walked gives what a walk on one thread would have seen at one moment of the walk.
class FolderReadAhead
{
public:
    FolderReadAhead(FolderToRead start, WalkOptions options, int threadCount);
    // Stops the workers after the folders they are reading.
    ~FolderReadAhead();
    FolderReadAhead(const FolderReadAhead &) = delete;
    FolderReadAhead &operator=(const FolderReadAhead &) = delete;

    // The path of the next folder of the walk; null when the walk is complete. Its listing must
    // be taken before the next call.
    const QString *nextFolder();
    // The listing of the folder nextFolder returned.
    FolderListing takeListing();

private:
    struct Node
    {
        enum class State { Waiting, Reading, Read, TakenByWalk };
        FolderToRead folder;
        FolderListing listing;
        std::vector<std::unique_ptr<Node>> children;
        State state = State::Waiting;
    };

    // Reads node's folder (without the lock) and makes its children.
    void read(Node &node, FolderListing &listing, std::vector<std::unique_ptr<Node>> &children) const;
    // Hands the children to the workers; under the lock.
    void offerChildren(const Node &node);
    void work();

    const WalkOptions m_options;
    std::unique_ptr<Node> m_start;
    std::mutex m_mutex;
    std::condition_variable m_workChanged;
    std::vector<Node *> m_toRead; // the top is read next; nodes the walk took are passed over
    int m_reading = 0;
    bool m_stopping = false;
    // The walking thread's own stack and the folder it took last.
    std::vector<Node *> m_walk;
    Node *m_current = nullptr;
    std::unique_ptr<WorkerThreads> m_workers;
};

} // namespace loftwing
