#pragma once

#include "core/ftp/listingparser.h"
#include "core/remote/remotelisting.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace loftwing::ftp {

class FtpClient;

// Lists server folders over a logged-in FTP client: changes into the folder, then asks for its
// listing in ASCII, with MLSD when the server offers MLST (exact names, sizes and UTC times), else
// with LIST ("LIST -a" when hidden entries are wanted). Dates of LIST lines are read against the
// day the reader was made. finish() goes back to the folder the server was in before.
class FtpFolderReader final : public RemoteFolderSource
{
public:
    // Asks the server for its features (FEAT) before the first listing.
    FtpFolderReader(FtpClient &client, const FolderReadOptions &options,
                    const ListingReference &reference = ListingReference::of(QDate::currentDate()));
    // serverFeatures: the features the server named when the connection asked at its login; no
    // FEAT of its own.
    FtpFolderReader(FtpClient &client, const FolderReadOptions &options, const QStringList &serverFeatures,
                    const ListingReference &reference = ListingReference::of(QDate::currentDate()));

    std::optional<ListingReadResult> listFolder(const QString &folder) override;
    bool usable() const override;
    void finish() override;
    bool givesExactTimes() const override { return readsMachineListings(); }

    // True when the folders are read with MLSD (known after the first listFolder).
    bool readsMachineListings() const { return m_machineList.value_or(false); }

private:
    // Whether the features name MLST; if so, asks for the facts the listing reads.
    bool askForMachineListings(const QStringList &features);

    FtpClient &m_client;
    FolderReadOptions m_options;
    ListingReference m_reference;
    std::optional<QStringList> m_serverFeatures; // as the login learnt them; else asked with FEAT
    std::optional<bool> m_machineList; // MLSD offered; known after the first listFolder
    QString m_startFolder;
};

} // namespace loftwing::ftp
