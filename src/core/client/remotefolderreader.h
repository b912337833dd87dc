#pragma once

#include "core/ftp/listingparser.h"

#include <QString>

#include <optional>

namespace loftwing {

namespace ftp {
class FtpClient;
}

// Where a walk gets the contents of server folders from.
class RemoteFolderSource
{
public:
    virtual ~RemoteFolderSource() = default;

    // The entries of one server folder; nothing when it cannot be entered or listed.
    virtual std::optional<ftp::ListingReadResult> listFolder(const QString &folder) = 0;
    // False once the connection is gone: further folders cannot be listed.
    virtual bool usable() const = 0;
};

// Lists server folders over a logged-in FTP client: changes into the folder, then asks for its
// listing in ASCII, with MLSD when the server offers MLST (exact names, sizes and UTC times), else
// with LIST ("LIST -a" when hidden entries are wanted). Dates of LIST lines are read against the
// day the reader was made. finish() goes back to the folder the server was in before.
class RemoteFolderReader : public RemoteFolderSource
{
public:
    struct Options
    {
        bool listAll = false;        // "LIST -a"
        bool useMachineList = true;  // MLSD where the server offers it
        bool showLines = false;      // listing lines also on the client's display
    };

    RemoteFolderReader(ftp::FtpClient &client, const Options &options,
                       const ftp::ListingReference &reference = ftp::ListingReference::of(QDate::currentDate()));

    std::optional<ftp::ListingReadResult> listFolder(const QString &folder) override;
    bool usable() const override;

    // True when the folders are read with MLSD (known after the first listFolder).
    bool readsMachineListings() const { return m_machineList.value_or(false); }
    // Changes back to the folder the server reported before the first listing.
    void finish();

private:
    ftp::FtpClient &m_client;
    Options m_options;
    ftp::ListingReference m_reference;
    std::optional<bool> m_machineList;
    QString m_startFolder;
};

} // namespace loftwing
