#include "core/transfer/folderlistingworker.h"

#include "core/base/abortflag.h"

namespace loftwing {

FolderListingWorker::FolderListingWorker(int number, ExtraConnectionSetup setup, FolderReadOptions options,
                                         const AbortFlag &stop, QSemaphore &news)
    : ExtraConnectionWorker(number, std::move(setup), stop, news), m_options(options)
{
}

FolderListingWorker::~FolderListingWorker() = default;

void FolderListingWorker::loginDone(bool loggedIn)
{
    if (loggedIn)
        m_reader = connection().folderReader(m_options);
}

void FolderListingWorker::list(const QString &folder)
{
    ListedFolder listed;
    listed.folder = folder;
    if (stopFlag().isSet() || !m_reader || !m_reader->usable()) {
        listed.connectionLost = true;
    } else {
        listed.listing = m_reader->listFolder(folder);
        listed.connectionLost = !listed.listing && !m_reader->usable();
    }
    report([&] { emit folderListed(number(), listed); });
}

void FolderListingWorker::finish()
{
    m_reader.reset();
    closeConnection();
}

} // namespace loftwing
