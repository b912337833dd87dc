#pragma once

#include "core/ftp/listingparser.h"
#include "core/remote/remotelisting.h"
#include "core/sftp/sftpchannel.h"

#include <optional>

namespace loftwing::sftp {

class SftpRemoteServer;

// Lists server folders over SFTP for walks and panes. The entries come with exact names, sizes,
// times (UTC, shown in the zone of the reference) and permissions; a symbolic link is a link,
// never followed. Names pass as the server sent them: a walk or a download treats a name such as
// "a/b" or "../x" as it does one from an FTP listing.
class SftpFolderReader final : public RemoteFolderSource
{
public:
    SftpFolderReader(SftpRemoteServer &server, const FolderReadOptions &options,
                     const ftp::ListingReference &reference = ftp::ListingReference::of(QDate::currentDate()));

    std::optional<ListingReadResult> listFolder(const QString &folder) override;
    bool usable() const override;
    bool givesExactTimes() const override { return true; }

private:
    SftpRemoteServer &m_server;
    FolderReadOptions m_options;
    ftp::ListingReference m_reference;
};

// One SFTP name as a listing entry, read the way an MLSD line of the same facts is read; nothing
// for an empty name.
std::optional<ListingEntry> listingEntryOf(const SftpNameEntry &name, const ftp::ListingReference &reference);

} // namespace loftwing::sftp
