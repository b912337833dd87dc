#pragma once

#include "core/remote/remotelisting.h"
#include "core/transfer/extraconnectionworker.h"

#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>

namespace loftwing {

// What an extra connection found in one server folder.
struct ListedFolder
{
    QString folder;
    std::optional<ListingReadResult> listing; // nothing when the folder could not be entered or listed
    bool connectionLost = false; // the listing failed with the connection: another one lists the folder
};

// One extra connection of a walk over several connections: once logged in, it lists the folders
// it is handed, one after the other, with a folder reader of its own.
class FolderListingWorker : public ExtraConnectionWorker
{
    Q_OBJECT
public:
    // number is the connection's number in the log (2 and up); stop ends every request at once;
    // news is released after every signal, so that the pool can wait for it.
    FolderListingWorker(int number, ExtraConnectionSetup setup, FolderReadOptions options, const AbortFlag &stop,
                        QSemaphore &news);
    ~FolderListingWorker() override;

    // On the worker's thread: lists one folder; reports folderListed.
    void list(const QString &folder);
    void finish() override;

signals:
    void folderListed(int number, const loftwing::ListedFolder &listed);

private:
    void loginDone(bool loggedIn) override;

    FolderReadOptions m_options;
    std::unique_ptr<RemoteFolderSource> m_reader; // over the connection, once logged in
};

} // namespace loftwing

Q_DECLARE_METATYPE(loftwing::ListedFolder)
