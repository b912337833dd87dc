// FtpClient: the folder listing (LIST, "LIST -a", MLSD) into memory, and its lines on the display.
#include "core/ftp/ftpclient.h"

#include "core/ftp/ftptransfer.h"

namespace loftwing::ftp {

ListingResult FtpClient::list(const QString &path, const ListOptions &options)
{
    ListingResult result;
    // options.all picks both the LIST -a kind and the DirAll request, so the command and the
    // request type stay paired.
    FtpTransfer transfer(options.all ? FtpTransfer::Kind::ListAll : FtpTransfer::Kind::List, path, QString());
    // The transfer appends straight into result.listing through this pointer; result is a local
    // that outlives runTransfer.
    transfer.listing = &result.listing;
    transfer.showLines = options.showLines;
    // Only the TransferResult part is assigned, which keeps the listing gathered during the
    // transfer.
    static_cast<TransferResult &>(result) = runTransfer(options.all ? FtpRequest::DirAll : FtpRequest::Dir, transfer);
    return result;
}

ListingResult FtpClient::machineList(const QString &path, const ListOptions &options)
{
    ListingResult result;
    FtpTransfer transfer(FtpTransfer::Kind::MachineList, path, QString());
    transfer.listing = &result.listing;
    transfer.showLines = options.showLines;
    static_cast<TransferResult &>(result) = runTransfer(FtpRequest::MachineList, transfer);
    return result;
}

void FtpClient::showListing(const QByteArray &listing)
{
    for (const QByteArray &line : listing.split('\n')) {
        // Lines are split on LF and a trailing CR is dropped, so CRLF and bare-LF listings look
        // alike. Empty lines, including the one after a final newline, are skipped.
        const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
        if (!trimmed.isEmpty())
            emit display(escapeControlCharacters(decodeReplyLine(trimmed)));
    }
}

} // namespace loftwing::ftp
