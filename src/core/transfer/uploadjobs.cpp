#include "core/transfer/uploadjobs.h"

#include "core/base/pathtext.h"
#include "core/base/textforms.h"
#include "core/filelist/filelist.h"
#include "core/transfer/uploadrules.h"

#include <QFileInfo>

namespace loftwing {

TransferList collectJobs(JobSelection selection, const JobSource &source)
{
    TransferList jobs;
    const FileList &list = source.list;
    const auto jobOf = [&source](const FileEntry &entry) {
        TransferJob job;
        job.size = textforms::sizeOfText(entry.sizeText);
        job.remotePath = pathtext::unixFullName(entry.entryName);
        job.remoteFolder = job.remotePath.left(job.remotePath.lastIndexOf(u'/') + 1);
        job.localPath = source.rootFolder + job.remotePath;
        return job;
    };
    const auto lastToFirst = [&](EntryState state) {
        for (qsizetype row = list.size() - 1; row >= 0; --row) {
            if (list.at(row).state == state)
                jobs.push_back(jobOf(list.at(row)));
        }
    };
    const auto selectedEntries = [&](const auto &take) {
        for (const qsizetype row : source.selectedRows) {
            if (row >= 0 && row < list.size())
                take(list.at(row));
        }
    };

    switch (selection) {
    case JobSelection::ToSend:
        for (const FileEntry &entry : list.entries()) {
            if (isToSend(entry.state))
                jobs.push_back(jobOf(entry));
        }
        break;
    case JobSelection::MarkedToSend:
        selectedEntries([&](const FileEntry &entry) {
            if (entry.state == EntryState::Ignored || entry.state == EntryState::DeletedLocally
                || entry.state == EntryState::DeleteOnServer)
                return;
            TransferJob job = jobOf(entry);
            const QFileInfo file(job.localPath);
            job.size = file.isFile() && file.isReadable() ? file.size() : -1;
            jobs.push_back(job);
        });
        break;
    case JobSelection::ToDelete:
        lastToFirst(EntryState::DeleteOnServer);
        break;
    case JobSelection::MarkedToDelete:
        selectedEntries([&](const FileEntry &entry) { jobs.push_back(jobOf(entry)); });
        break;
    case JobSelection::LocallyDeleted:
        lastToFirst(EntryState::DeletedLocally);
        break;
    case JobSelection::MarkedToDownload:
        selectedEntries([&](const FileEntry &entry) {
            TransferJob job = jobOf(entry);
            job.remoteFolder.clear();
            job.remotePath = uploadrules::downloadServerPath(source.serverFolder, source.loginFolder, job.remotePath);
            jobs.push_back(job);
        });
        break;
    }
    return jobs;
}

} // namespace loftwing
