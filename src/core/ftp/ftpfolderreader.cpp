/*
 * Lists one server folder per call through the client. The first call records the server's current
 * folder and decides once whether to use MLSD, from the feature list given at construction or else
 * fetched from the client. Every call then changes into the folder, switches to ASCII and parses
 * MLSD or LIST output against the stored reference. finish() returns the client to the recorded
 * folder.
 */
#include "core/ftp/ftpfolderreader.h"

#include "core/ftp/ftpclient.h"

namespace loftwing::ftp {

FtpFolderReader::FtpFolderReader(FtpClient &client, const FolderReadOptions &options,
                                 const ListingReference &reference)
    : m_client(client), m_options(options), m_reference(reference)
{
}

FtpFolderReader::FtpFolderReader(FtpClient &client, const FolderReadOptions &options,
                                 const QStringList &serverFeatures, const ListingReference &reference)
    : m_client(client), m_options(options), m_reference(reference), m_serverFeatures(serverFeatures)
{
}

bool FtpFolderReader::usable() const
{
    return m_client.connected();
}

std::optional<ListingReadResult> FtpFolderReader::listFolder(const QString &folder)
{
    // Only the first call settles m_machineList. A failed PWD leaves m_startFolder empty, so
    // finish() then does not move.
    if (!m_machineList) {
        const FolderResult where = m_client.printDirectory();
        if (where.ok())
            m_startFolder = where.folder;
        const QStringList features = m_serverFeatures ? *m_serverFeatures : m_client.features().features;
        m_machineList = askForMachineListings(features);
    }
    // An empty folder means the root. Any failed step yields nullopt, never a partial listing.
    if (!m_client.changeDirectory(folder.isEmpty() ? QStringLiteral("/") : folder).ok())
        return std::nullopt;
    if (!m_client.setType(TransferType::Ascii).ok())
        return std::nullopt;
    ListOptions options;
    options.all = m_options.listAll;
    options.showLines = m_options.showLines;
    if (*m_machineList) {
        // An empty path lists the current folder, which the change of directory above has just
        // set.
        const ListingResult listing = m_client.machineList(QString(), options);
        if (!listing.ok())
            return std::nullopt;
        return readMachineListing(listing.listing, m_reference);
    }
    const ListingResult listing = m_client.list(QString(), options);
    if (!listing.ok())
        return std::nullopt;
    return readListing(listing.listing, m_reference);
}

bool FtpFolderReader::askForMachineListings(const QStringList &features)
{
    bool offered = false;
    for (const QString &feature : features) {
        // Only a feature whose first word is MLST counts. For example, "MLST
        // type*;size*;modify*;perm;" sends "OPTS MLST type;size;modify;": the asterisks are
        // stripped and "perm" is dropped as unwanted.
        if (feature.section(u' ', 0, 0).compare(QLatin1String("MLST"), Qt::CaseInsensitive) != 0)
            continue;
        offered = true;
        // Ask for the facts the listing reads, among those offered (servers such as pyftpdlib
        // leave the mode out unless asked).
        static const QStringList wanted{"type", "size", "modify", "unix.mode", "unique"};
        QString facts;
        for (QString fact : feature.section(u' ', 1).split(u';', Qt::SkipEmptyParts)) {
            fact.remove(u'*');
            if (wanted.contains(fact, Qt::CaseInsensitive))
                facts += fact + u';';
        }
        // With no wanted fact offered, no OPTS is sent. Its reply is not checked, so a refusal
        // still leaves MLSD in use.
        if (!facts.isEmpty())
            m_client.raw(QStringLiteral("OPTS MLST ") + facts);
    }
    return offered;
}

void FtpFolderReader::finish()
{
    if (!m_startFolder.isEmpty() && m_client.connected())
        m_client.changeDirectory(m_startFolder);
}

} // namespace loftwing::ftp
