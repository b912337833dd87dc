#include "core/transfer/serververifier.h"

#include "core/base/runcontrol.h"
#include "core/base/sessionlogbook.h"
#include "core/filelist/filelist.h"
#include "core/projects/loadedproject.h"
#include "core/transfer/serversession.h"
#include "core/transfer/uploadrules.h"

namespace loftwing {

ServerVerifier::ServerVerifier(ServerSession &session, const TransferContext &transfer, const FileList &list)
    : m_session(session), m_transfer(transfer), m_list(list)
{
}

std::optional<ServerCheck> ServerVerifier::run()
{
    if (!m_session.connectToServer())
        return std::nullopt;
    const QString root = m_session.loginFolder();
    ServerCheck check;
    bool exactTimes = false;
    // Hidden files too: a site's .htaccess is sent like any file.
    const bool walked = m_session.runRequest([&] {
        const std::unique_ptr<RemoteFolderSource> reader = m_session.server().folderReader({true, false});
        RemoteTreeWalk walk(*reader, m_transfer.runControl.abortFlag(), m_transfer.log);
        check.tree = walk.walk(root, QString(), WalkMode::Collect);
        reader->finish();
        exactTimes = reader->givesExactTimes();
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
