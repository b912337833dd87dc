/*
 * Lists one server folder at a time over a logged-in FTP client. The first listFolder call records
 * the server's current folder with PWD and, when MLSD is wanted, looks through FEAT for MLST; the
 * outcome is kept in m_machineList, so later calls skip this step. Each call then changes into the
 * folder, switches to ASCII and reads an MLSD or LIST listing against the reference date. finish()
 * goes back to the folder recorded first.
 */
#include "core/client/remotefolderreader.h"

#include "core/ftp/ftpclient.h"


namespace loftwing {

RemoteFolderReader::RemoteFolderReader(ftp::FtpClient &client, const Options &options,
                                       const ftp::ListingReference &reference)
    : m_client(client), m_options(options), m_reference(reference)
{
}

bool RemoteFolderReader::usable() const
{
    return m_client.connected();
}

std::optional<ftp::ListingReadResult> RemoteFolderReader::listFolder(const QString &folder)
{
    // Detection runs only once, so readsMachineListings() reports false until the first listing.
    if (!m_machineList) {
        const ftp::FolderResult where = m_client.printDirectory();
        // A failed PWD leaves m_startFolder empty, and finish() then stays where it is.
        if (where.ok())
            m_startFolder = where.folder;
        bool offered = false;
        if (m_options.useMachineList) {
            const ftp::FeaturesResult features = m_client.features();
            for (const QString &feature : features.features) {
                // Only a feature line whose first word is MLST counts; "MLST type*;size*;perm;"
                // gives the fact list "type*;size*;perm;".
                if (feature.section(u' ', 0, 0).compare(QLatin1String("MLST"), Qt::CaseInsensitive) != 0)
                    continue;
                offered = true;
                // Ask for the facts the listing reads, among those offered (servers such as
                // pyftpdlib leave the mode out unless asked).
                static const QStringList wanted{"type", "size", "modify", "unix.mode", "unique"};
                QString facts;
                for (QString fact : feature.section(u' ', 1).split(u';', Qt::SkipEmptyParts)) {
                    // A "*" marks a fact the server already sends; with it removed the example
                    // gives "type;size;", since perm is not wanted.
                    fact.remove(u'*');
                    if (wanted.contains(fact, Qt::CaseInsensitive))
                        facts += fact + u';';
                }
                if (!facts.isEmpty())
                    m_client.raw(QStringLiteral("OPTS MLST ") + facts);
            }
        }
        // Also set when MLSD was not wanted or not offered, so every later call uses LIST.
        m_machineList = offered;
    }
    // An empty folder stands for the server's root.
    if (!m_client.changeDirectory(folder.isEmpty() ? QStringLiteral("/") : folder).ok())
        return std::nullopt;
    if (!m_client.setType(ftp::TransferType::Ascii).ok())
        return std::nullopt;
    ftp::ListOptions options;
    options.all = m_options.listAll;
    options.showLines = m_options.showLines;
    if (*m_machineList) {
        const ftp::ListingResult listing = m_client.machineList(QString(), options);
        if (!listing.ok())
            return std::nullopt;
        return ftp::readMachineListing(listing.listing, m_reference);
    }
    const ftp::ListingResult listing = m_client.list(QString(), options);
    if (!listing.ok())
        return std::nullopt;
    return ftp::readListing(listing.listing, m_reference);
}

void RemoteFolderReader::finish()
{
    // Skipped without a connection, since no command could reach the server.
    if (!m_startFolder.isEmpty() && m_client.connected())
        m_client.changeDirectory(m_startFolder);
}

} // namespace loftwing
