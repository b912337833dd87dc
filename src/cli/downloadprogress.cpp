#include "cli/downloadprogress.h"

#include "core/client/downloadpaths.h"
#include "core/transfer/transferprogress.h"

#include <algorithm>

namespace loftwing::cli {

DownloadProgress::DownloadProgress(RemoteServer &server, TransferProgress &progress)
    : m_server(server), m_progress(progress)
{
}

TransferResult DownloadProgress::download(const QString &remotePath, const QString &localPath,
                                          const DownloadOptions &options)
{
    m_started = true;
    m_current = downloadpaths::shownName(remotePath);
    // A continued file brings the bytes of its earlier attempt along.
    if (options.resume && options.resumeAt > 0)
        m_progress.onBytesMoved(options.resumeAt);
    const TransferResult result = m_server.download(remotePath, localPath, options);
    ++m_filesDone;
    return result;
}

std::optional<ProgressLineState> DownloadProgress::state() const
{
    if (!m_started)
        return std::nullopt;
    ProgressLineState state;
    state.filesDone = m_filesDone;
    state.filesTotal = m_filesTotal >= 0 ? std::max(m_filesTotal, m_filesDone) : -1;
    state.bytesTotal = m_progress.totalBytes;
    state.bytesDone = std::clamp<qint64>(m_progress.currentBytes, 0, std::max<qint64>(0, m_progress.totalBytes));
    state.currentName = m_current;
    return state;
}

} // namespace loftwing::cli
