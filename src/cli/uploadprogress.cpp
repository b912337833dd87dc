#include "cli/uploadprogress.h"

#include "core/transfer/transferprogress.h"
#include "core/transfer/uploadrunner.h"
#include "core/workspace/sessionassembly.h"
#include "core/workspace/workspace.h"

#include <algorithm>

namespace loftwing::cli {

namespace {

const QString kUploadPrefix = QStringLiteral("Upload : ");
// The steps of a batch the status line names with their file or folder; what it said before the
// batch (the change check's summary) is no step of it.
const QStringList kStepPrefixes = {kUploadPrefix, QStringLiteral("Lösche : "), QStringLiteral("Ordner überprüfen : ")};

bool isStep(const QString &status)
{
    return std::any_of(kStepPrefixes.cbegin(), kStepPrefixes.cend(),
                       [&status](const QString &prefix) { return status.startsWith(prefix); });
}

} // namespace

UploadProgress::UploadProgress(Workspace &workspace, SessionAssembly &assembly)
    : m_workspace(workspace), m_assembly(assembly)
{
    connect(&workspace, &Workspace::statusShown, this, [this](const QString &text) { m_status = text; });
    // During the batch each file's entry changes once: to its new state when sent, to
    // "failed" when not.
    connect(&workspace.fileList(), &FileList::entriesChanged, this, [this](qsizetype first, qsizetype last) {
        if (!sending())
            return;
        const FileList &list = m_workspace.fileList();
        for (qsizetype row = first; row <= last && row < list.size(); ++row) {
            if (list.at(row).state == EntryState::SendFailed)
                ++m_failed;
            else
                ++m_sent;
        }
    });
}

bool UploadProgress::sending() const
{
    return m_assembly.runner().isRunning()
           && (m_assembly.progress().totalBytes > 0 || m_status.startsWith(kUploadPrefix));
}

std::optional<ProgressLineState> UploadProgress::state() const
{
    if (!m_assembly.runner().isRunning() || (m_assembly.progress().totalBytes <= 0 && !isStep(m_status)))
        return std::nullopt;
    const TransferProgress &progress = m_assembly.progress();
    ProgressLineState state;
    state.filesDone = m_sent + m_failed;
    state.filesTotal = std::max(state.filesDone, m_sent + int(m_workspace.fileList().totals.filesToSend));
    state.bytesTotal = progress.totalBytes;
    state.bytesDone = std::clamp<qint64>(progress.currentBytes, 0, progress.totalBytes);
    state.currentName = isStep(m_status) ? shownName(m_status, m_workspace.project().rootFolder) : QString();
    return state;
}

QString UploadProgress::shownName(const QString &status, const QString &rootFolder)
{
    QString text = status.startsWith(kUploadPrefix) ? status.mid(kUploadPrefix.size()) : status;
    if (rootFolder.size() > 1) {
        // The path starts the text ("Upload : ") or follows the step's name ("Lösche : ").
        const qsizetype at = text.indexOf(rootFolder);
        if (at == 0 || (at > 0 && text.mid(at - 2, 2) == QLatin1String(": ")))
            text.remove(at, rootFolder.size());
    }
    return text;
}

} // namespace loftwing::cli
