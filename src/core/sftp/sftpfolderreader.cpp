#include "core/sftp/sftpfolderreader.h"

#include "core/ftp/ftpreplyparser.h"
#include "core/sftp/sftpclient.h"
#include "core/sftp/sftpremoteserver.h"

#include <QDateTime>

namespace loftwing::sftp {

std::optional<ListingEntry> listingEntryOf(const SftpNameEntry &name, const ftp::ListingReference &reference)
{
    if (name.name.isEmpty())
        return std::nullopt;
    const SftpAttributes &attributes = name.attributes;
    // The facts of an MLSD line: the listing parser turns them into the entry exactly as it
    // does for FTP servers, so that sizes, dates and permissions read the same.
    QString facts;
    facts.reserve(96 + name.name.size());
    facts += QStringLiteral("type=");
    facts += attributes.isLink() ? QStringLiteral("OS.unix=symlink") : attributes.isFolder() ? QStringLiteral("dir")
                                                                                              : QStringLiteral("file");
    if (attributes.size >= 0 && !attributes.isFolder())
        facts += QStringLiteral(";size=") + QString::number(attributes.size);
    if (attributes.modified >= 0) {
        facts += QStringLiteral(";modify=")
                 + QDateTime::fromSecsSinceEpoch(attributes.modified, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss"));
    }
    if (attributes.hasPermissions)
        facts += QStringLiteral(";unix.mode=%1").arg(attributes.permissions & 07777, 4, 8, QLatin1Char('0'));
    facts += QStringLiteral("; ");
    facts += name.name;
    ftp::ParsedListingLine parsed = ftp::parseMachineListingLine(facts, reference);
    if (parsed.outcome != ftp::ParsedListingLine::Outcome::Entry)
        return std::nullopt;
    // The parser takes the name from after the first blank of the facts: the same as sent.
    parsed.entry.name = name.name;
    return std::move(parsed.entry);
}

SftpFolderReader::SftpFolderReader(SftpRemoteServer &server, const FolderReadOptions &options,
                                   const ftp::ListingReference &reference)
    : m_server(server), m_options(options), m_reference(reference)
{
}

std::optional<ListingReadResult> SftpFolderReader::listFolder(const QString &folder)
{
    SftpClient &client = m_server.client();
    const FolderEntriesResult read = client.readFolder(m_server.absolutePath(folder));
    if (!read.ok())
        return std::nullopt;
    const QString prefix = m_server.absolutePath(folder) + u'/';
    ListingReadResult result;
    result.entries.reserve(read.entries.size());
    for (const SftpNameEntry &name : read.entries) {
        if (m_options.showLines)
            emit client.display(ftp::escapeControlCharacters(name.longName.isEmpty() ? name.name : name.longName));
        std::optional<ListingEntry> entry = listingEntryOf(name, m_reference);
        if (!entry) {
            result.unrecognisedLines.append(name.longName);
            continue;
        }
        // A link to a folder is a folder that walks never enter, as with FTP listings; a link to
        // a file stands for the file.
        if (entry->isLink && !entry->name.contains(u'/') && entry->name != QLatin1String("..")) {
            const AttributesResult target = client.stat(prefix + entry->name);
            if (target.ok() && target.attributes.isFolder())
                entry->isFolder = true;
        }
        result.entries.append(std::move(*entry));
    }
    return result;
}

bool SftpFolderReader::usable() const
{
    return m_server.isConnected();
}

} // namespace loftwing::sftp
