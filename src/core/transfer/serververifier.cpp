#include "core/transfer/serververifier.h"

#include "core/base/runcontrol.h"
#include "core/base/sessionlogbook.h"
#include "core/filelist/filelist.h"
#include "core/projects/loadedproject.h"
#include "core/projects/projectfields.h"
#include "core/remote/remoteserver.h"
#include "core/transfer/parallelfolderreader.h"
#include "core/transfer/serversession.h"
#include "core/transfer/uploadrules.h"

namespace loftwing {

ServerVerifier::ServerVerifier(ServerSession &session, const TransferContext &transfer, const FileList &list,
                               int connections)
    : m_session(session), m_transfer(transfer), m_list(list), m_connections(connections)
{
}

std::optional<ServerCheck> ServerVerifier::run()
{
    if (!m_session.connectToServer())
        return std::nullopt;
    const QString root = m_session.loginFolder();
    ServerCheck check;
    bool exactTimes = false;
    const int connections =
        projectfields::parallelTransfers(m_connections > 0 ? m_connections : m_transfer.project.config.parallelTransfers);
    // Hidden files too: a site's .htaccess is sent like any file.
    const FolderReadOptions options{true, false};
    const bool walked = m_session.runRequest([&] {
        const std::unique_ptr<RemoteFolderSource> mainReader = m_session.server().folderReader(options);
        std::unique_ptr<RemoteFolderSource> parallelReader;
        if (connections > 1) {
            parallelReader = std::make_unique<ParallelFolderReader>(
                *mainReader, m_transfer.runControl,
                ExtraConnectionSetup::of(m_session, m_transfer.log.debugLinesWanted()), options, connections - 1,
                [this](const QString &line) { m_transfer.log.writeToLog(line); });
        }
        RemoteFolderSource &reader = parallelReader ? *parallelReader : *mainReader;
        RemoteTreeWalk walk(reader, m_transfer.runControl.abortFlag(), m_transfer.log);
        check.tree = walk.walk(root, QString(), WalkMode::Collect);
        reader.finish();
        exactTimes = reader.givesExactTimes();
        return true;
    });
    if (!walked)
        return std::nullopt;

    VerificationRules rules;
    rules.exactTimes = exactTimes;
    if (m_session.speaksFtp()) {
        const TransferMode mode = m_session.transferMode();
        const QString asciiList = m_transfer.project.config.asciiExtensions;
        rules.sentAsText = [mode, asciiList](const QString &entryName) {
            return uploadrules::sendsAscii(mode, asciiList, entryName);
        };
    }
    check.report = compareWithServer(m_list.entries(), check.tree, root, rules);
    return check;
}

} // namespace loftwing
