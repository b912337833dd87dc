#pragma once

#include "core/base/waithook.h"
#include "core/remote/remotelisting.h"
#include "core/transfer/extraconnection.h"
#include "core/transfer/folderlistingpool.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace loftwing {

class RunControl;

// Lists the folders of a walk over the main connection and extra ones. Each folder listed is
// looked at by the walk's own rules (RemoteTreeWalk::foldersToEnter and the check against the
// folders above it), and the sub-folders the walk will want go to the extra connections at once,
// which list them while the walk is busy elsewhere. The walk gets each listing when it asks for
// it, in its own order, so it finds exactly what it finds over one connection.
//
// A folder the walk asks for that no extra connection holds, the main connection lists itself;
// while the walk waits for one an extra connection holds, the main connection lists the next one
// queued. The extra connections start with the first folder that has sub-folders; one that
// cannot log in leaves its folders to the others. While it is alive, the run control's wait hook
// also takes the extra connections' listings and hands out new folders; finish() or the
// destructor puts the earlier hook back.
class ParallelFolderReader final : public RemoteFolderSource
{
public:
    // main lists over the main connection; `extra` more connections are made with the setup;
    // writeLine takes their log lines.
    ParallelFolderReader(RemoteFolderSource &main, RunControl &runControl, ExtraConnectionSetup setup,
                         const FolderReadOptions &options, int extra, std::function<void(const QString &)> writeLine);
    ~ParallelFolderReader() override;

    std::optional<ListingReadResult> listFolder(const QString &folder) override;
    bool usable() const override;
    // Ends the extra connections, then the main reader's finish.
    void finish() override;
    bool givesExactTimes() const override { return m_main.givesExactTimes(); }

private:
    // Takes the listings the extra connections sent back.
    void collect();
    std::optional<ListingReadResult> listOnMain(const QString &folder);
    // Queues the sub-folders the walk will enter below a listed folder.
    void note(const QString &folder, const std::optional<ListingReadResult> &listing);
    void endConnections();

    RemoteFolderSource &m_main;
    RunControl &m_runControl;
    WaitHook m_outerHook;
    ExtraConnectionSetup m_setup;
    FolderReadOptions m_options;
    int m_extra;
    FolderListingPool m_pool;
    QString m_root; // the first folder asked for: the walk's root
    // The contents of the folders listed whose sub-folders are walked, for the check against the
    // folders above.
    std::map<QString, QByteArray> m_walked;
    // Folders listed before the walk asked for them.
    std::map<QString, std::optional<ListingReadResult>> m_listed;
    bool m_ended = false;
};

} // namespace loftwing
