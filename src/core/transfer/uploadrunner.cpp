#include "core/transfer/uploadrunner.h"

#include "core/filelist/newfilesearch.h"
#include "core/ftp/ftpclient.h"
#include "core/shell/messages.h"
#include "core/shell/pathtext.h"
#include "core/shell/workspace.h"
#include "core/transfer/ftpsession.h"
#include "core/transfer/transferprogress.h"
#include "core/transfer/uploadrules.h"

#include <QFileInfo>

namespace loftwing {

namespace {

const QString kNothingToDoQuestion = QStringLiteral(
    "Es sind keine Dateien zu senden oder vom Server zu löschen.\r\r"
    "Soll jetzt nach neuen oder geänderten Dateien gesucht werden?");
const QString kNoMatchingFiles = QStringLiteral("Es gibt keine entsprechenden Dateien in der Dateiliste");
const QString kNoJobs = QStringLiteral("?");
const QString kDownloadNotYet =
    QStringLiteral("Markierte Dateien herunterladen ist erst im FTP-Client-Modus möglich.");

// Sets a flag for the life of the object and puts the old value back afterwards.
class MuteLog
{
public:
    explicit MuteLog(Workspace &workspace) : m_workspace(workspace), m_before(workspace.LogMuted)
    {
        m_workspace.LogMuted = true;
    }
    ~MuteLog() { m_workspace.LogMuted = m_before; }
    MuteLog(const MuteLog &) = delete;
    MuteLog &operator=(const MuteLog &) = delete;

    // Writes one line although the log is muted.
    void logAnyway(const QString &line)
    {
        m_workspace.LogMuted = false;
        m_workspace.ToLog(line);
        m_workspace.LogMuted = true;
    }

private:
    Workspace &m_workspace;
    bool m_before;
};

} // namespace

UploadRunner::UploadRunner(Workspace &workspace, Messages &messages, FtpSession &session, TransferProgress &progress,
                           QObject *parent)
    : QObject(parent),
      m_workspace(workspace),
      m_messages(messages),
      m_session(session),
      m_progress(progress),
      m_check(workspace, messages)
{
}

void UploadRunner::ADateieListeSendenExecute(UploadSender sender)
{
    if (!m_workspace.isFileListMode())
        return;
    emit uploadEnabledChanged(false);
    m_workspace.abortFlag().clear();
    DoneBytes = 0;
    m_workspace.transferList().clear();
    counts = {};
    emit projectListEnabledChanged(false);

    bool searchAfterwards = false;
    switch (sender) {
    case UploadSender::SendMarked:
        runCollected(JobSelection::MarkedToSend, [this] {
            UploadNext();
            emit saveEnabled();
        }, kNoJobs);
        break;
    case UploadSender::DeleteMarked:
        runCollected(JobSelection::MarkedToDelete, [this] { DeleteNextDirect(); }, kNoJobs);
        break;
    case UploadSender::DeleteLocallyDeleted:
        runCollected(JobSelection::LocallyDeleted, [this] { DeleteNext(); }, kNoMatchingFiles);
        break;
    case UploadSender::DownloadMarked:
        if (!hooks.downloadJobs && CollectJobs(JobSelection::MarkedToDownload)) {
            m_messages.MsgOk(kDownloadNotYet);
            break;
        }
        runCollected(JobSelection::MarkedToDownload, [this] {
            hooks.downloadJobs();
            emit saveEnabled();
        }, kNoMatchingFiles);
        break;
    case UploadSender::Upload:
        uploadAndDelete(searchAfterwards);
        break;
    }

    // The end, also after an error.
    m_workspace.transferList().clear();
    DoneBytes = 0;
    m_workspace.announceTotals();
    m_session.client().abort();
    if (hooks.modemOff)
        hooks.modemOff();
    m_check.CheckSendDelete();
    emit projectListEnabledChanged(true);
    m_workspace.abortFlag().clear();
    emit uploadEnabledChanged(true);
    if (m_workspace.waitHook())
        m_workspace.waitHook()();
    if (searchAfterwards)
        refreshList();
}

void UploadRunner::uploadAndDelete(bool &searchAfterwards)
{
    const ListTotals &totals = m_workspace.fileList().totals;
    if (totals.SendCount <= 0 && totals.DeleteCount <= 0) {
        searchAfterwards = m_messages.MsgDialog(kNothingToDoQuestion, MessageKind::Confirmation,
                                                MessageButton::Yes | MessageButton::No)
                           == MessageResult::Yes;
        return;
    }
    connected();
    if (CollectJobs(JobSelection::ToSend)) {
        if (m_session.CanContinue())
            UploadNext();
        else
            counts.notTried += int(m_workspace.transferList().size());
    }
    if (CollectJobs(JobSelection::ToDelete)) {
        if (m_session.CanContinue())
            DeleteNext();
        else
            counts.notTried += int(m_workspace.transferList().size());
    }
    m_workspace.transferList().clear();
}

void UploadRunner::runCollected(JobSelection selection, const std::function<void()> &work, const QString &noJobsText)
{
    if (!CollectJobs(selection)) {
        m_messages.MsgOk(noJobsText);
        return;
    }
    if (connected())
        work();
}

bool UploadRunner::connected()
{
    m_session.AConnectToServerExecute();
    counts.loggedIn = counts.loggedIn || m_session.LoggedIn;
    return m_session.CanContinue();
}

void UploadRunner::refreshList()
{
    if (hooks.refreshList) {
        hooks.refreshList();
        return;
    }
    NewFileSearch search(m_workspace, m_messages, m_check);
    if (m_check.AAktualisierenExecute(search, true))
        ADateieListeSendenExecute(UploadSender::Upload);
}

void UploadRunner::AAttrListeExecute(const QString &attribute)
{
    if (attribute.size() != 3 || !CollectJobs(JobSelection::MarkedToSend))
        return;
    m_session.AConnectToServerExecute();
    if (m_session.LoggedIn && m_session.CanContinue())
        SetAttrNext(attribute);
}

bool UploadRunner::CollectJobs(JobSelection selection)
{
    TransferList &jobs = m_workspace.transferList();
    jobs.clear();
    const FileList &list = m_workspace.fileList();
    const QString root = m_workspace.project().rootFolder;

    const auto jobOf = [&root](const FileEntry &entry) {
        TSendObj job;
        job.Size = uploadrules::sizeOfText(entry.SizeText);
        job.RemoteDir = pathtext::UnixPath(entry.EntryName);
        job.RemoteName = pathtext::UnixFullName(entry.EntryName);
        job.LocalName = root + pathtext::UnixFullName(entry.EntryName);
        return job;
    };
    const auto lastToFirst = [&](EntryState state) {
        for (qsizetype row = list.size() - 1; row >= 0; --row) {
            if (list.at(row).State == state)
                jobs.push_back(jobOf(list.at(row)));
        }
    };

    switch (selection) {
    case JobSelection::ToSend:
        for (const FileEntry &entry : list.entries()) {
            if (isToSend(entry.State))
                jobs.push_back(jobOf(entry));
        }
        break;
    case JobSelection::MarkedToSend:
        for (const qsizetype row : m_workspace.selection().selectedRows()) {
            if (row < 0 || row >= list.size())
                continue;
            const FileEntry &entry = list.at(row);
            if (entry.State == EntryState::StateIgnore || entry.State == EntryState::StateLocalDeleted
                || entry.State == EntryState::StateServerDelete)
                continue;
            TSendObj job = jobOf(entry);
            const QFileInfo file(job.LocalName);
            job.Size = file.isFile() && file.isReadable() ? file.size() : -1;
            jobs.push_back(job);
        }
        break;
    case JobSelection::ToDelete:
        lastToFirst(EntryState::StateServerDelete);
        break;
    case JobSelection::MarkedToDelete:
        for (const qsizetype row : m_workspace.selection().selectedRows()) {
            if (row >= 0 && row < list.size())
                jobs.push_back(jobOf(list.at(row)));
        }
        break;
    case JobSelection::LocallyDeleted:
        lastToFirst(EntryState::StateLocalDeleted);
        break;
    case JobSelection::MarkedToDownload: {
        const QString dir = m_workspace.project().config.serverFolder;
        const QString prefix = QLatin1Char('/') + pathtext::addTrailingSlash(dir);
        for (const qsizetype row : m_workspace.selection().selectedRows()) {
            if (row < 0 || row >= list.size())
                continue;
            TSendObj job = jobOf(list.at(row));
            job.RemoteDir.clear();
            job.RemoteName = prefix + job.RemoteName;
            jobs.push_back(job);
        }
        break;
    }
    }
    return !jobs.empty();
}

qsizetype UploadRunner::showEntryOf(const QString &localName)
{
    m_workspace.selection().clear();
    const QString name = uploadrules::entryNameOf(m_workspace.project().rootFolder, localName);
    const qsizetype row = name.isEmpty() ? -1 : m_workspace.fileList().find(name);
    if (row >= 0) {
        m_workspace.selection().select({row});
        emit entryShown(row);
    }
    return row;
}

void UploadRunner::UploadNext()
{
    m_workspace.abortFlag().clear();
    FileList &list = m_workspace.fileList();
    list.totals.ListBytes = 0;
    DoneBytes = 0;
    m_progress.TotalBytes = 0;
    TransferList &jobs = m_workspace.transferList();
    if (jobs.empty())
        return;

    m_workspace.selection().clear();
    m_workspace.BusyBegin();
    const TransferMode mode = m_session.transferMode;
    const ProjectConfig &config = m_workspace.project().config;
    for (const TSendObj &job : jobs)
        m_progress.TotalBytes += qMax<qint64>(job.Size, 0);
    m_progress.StartmsEstTimer();
    RemoteCheckRelPath();

    std::size_t next = 0;
    for (; next < jobs.size() && m_session.CanContinue(); ++next) {
        const TSendObj job = jobs[next];
        const bool ascii = uploadrules::sendsAscii(mode, config.asciiExtensions, job.LocalName);
        const qsizetype row = showEntryOf(job.LocalName);
        const QString entryName = row >= 0 ? list.at(row).EntryName : QString();
        if (config.deleteBefore) {
            m_workspace.ShowStatus(QStringLiteral("Lösche : ") + job.LocalName);
            m_session.client().settings().hostFileName = job.RemoteName;
            m_session.ExecuteCmd([this] { return m_session.client().dele(); });
        }
        m_workspace.ShowStatus(QStringLiteral("Upload : ") + job.LocalName);
        const bool sent = PutFile(job.RemoteName, job.LocalName, ascii, job.Size, false);

        // The row may have moved while the request waited (the window stays usable); find it again.
        const qsizetype current = entryName.isEmpty() ? -1 : list.find(entryName);
        if (sent) {
            ++counts.sent;
            if (current >= 0) {
                FileEntry entry = list.at(current);
                entry.SentText = entry.ModifiedText;
                entry.TransferText = uploadrules::transferTimestamp(m_workspace.clock());
                if (entry.State != EntryState::StateAlwaysSend)
                    entry.State = EntryState::StateNone;
                list.update(current, entry);
            }
            DoneBytes += job.Size;
            --list.totals.SendCount;
            m_workspace.announceTotals();
        } else {
            ++counts.failed;
            if (current >= 0) {
                FileEntry entry = list.at(current);
                entry.SentText.clear();
                entry.State = EntryState::StateTransferError;
                list.update(current, entry);
            }
        }
    }
    counts.notTried += int(jobs.size() - next);

    m_workspace.selection().clear();
    m_workspace.sounds().OkSound();
    endBatch();
}

void UploadRunner::endBatch()
{
    m_workspace.transferList().clear();
    m_progress.ClearProgress();
    m_workspace.abortFlag().clear();
    m_workspace.BusyEnd();
}

bool UploadRunner::PutFile(const QString &serverName, const QString &localName, bool ascii, qint64 size, bool resume)
{
    if (!m_session.LoggedIn)
        return false;
    ftp::FtpClient &client = m_session.client();
    ftp::FtpSettings &settings = client.settings();
    settings.binary = !ascii;
    bool sent = m_session.ExecuteCmd([&client] { return client.type(); });
    const bool resumed = sent && resume && !ascii;
    if (sent) {
        settings.hostFileName = serverName;
        settings.localFileName = localName;
        if (resumed) {
            const qint64 offset = m_session.GetHostFileSize(serverName);
            settings.hostFileName = serverName;
            settings.localFileName = localName;
            settings.resumeAt = offset;
            sent = m_session.ExecuteCmd([&client] { return client.restPut(); })
                   && client.transferBytes() == size - offset;
            settings.resumeAt = -1;
        } else {
            // The size is compared as a 32-bit number, as the list's size texts hold it.
            sent = m_session.ExecuteCmd([&client] { return client.put(); })
                   && quint32(client.transferBytes()) == quint32(size);
            if (m_workspace.waitHook())
                m_workspace.waitHook()();
        }
    }
    if (sent) {
        const QStringList &rules = m_workspace.project().config.attributeRules;
        const QString digits = rules.isEmpty() ? QString() : uploadrules::attributeFor(rules, localName);
        if (digits.size() == 3) {
            settings.localFileName = QStringLiteral("SITE CHMOD ") + digits + QLatin1Char(' ') + serverName;
            m_session.ExecuteCmd([&client] { return client.quote(); });
        }
        if (m_workspace.project().config.hostFileSize && !ascii && !resumed)
            sent = m_session.GetHostFileSize(serverName) == size;
    }
    if (sent)
        m_workspace.SendList.append(
            uploadrules::sendListLine(m_workspace.isFileListMode(), m_workspace.clock(), ascii, localName));
    else
        m_workspace.sounds().ErrorSound();
    return sent;
}

void UploadRunner::RemoteCheckRelPath()
{
    const TransferList &jobs = m_workspace.transferList();
    if (jobs.empty())
        return;
    checkFolders(uploadrules::relativeFolders(jobs, m_session.LoginFolder), false);
}

void UploadRunner::RemoteCheckAbsPath()
{
    const TransferList &jobs = m_workspace.transferList();
    if (jobs.empty())
        return;
    checkFolders(uploadrules::absoluteFolders(jobs), true);
}

void UploadRunner::checkFolders(const QStringList &folders, bool stopAtFailure)
{
    {
        // Folders that do not exist yet fail their CWD: those failures leave no line and no sound.
        MuteLog mute(m_workspace);
        for (const QString &folder : folders) {
            m_workspace.ShowStatus(QStringLiteral("Ordner überprüfen : ") + folder);
            if (!m_session.ChangeServerDir(folder) && !m_session.MakeServerDir(folder)) {
                mute.logAnyway(QStringLiteral("! 501 Ordner ") + folder + QStringLiteral(" konnte nicht erstellt werden."));
                if (stopAtFailure)
                    break;
            }
            if (!m_session.CanContinue())
                break;
        }
    }
    // Relative server names resolve against the login folder again.
    m_session.ChangeServerDir(m_session.LoginFolder);
    m_workspace.ShowStatus(QString());
}

void UploadRunner::DeleteNext()
{
    deleteJobs(true);
}

void UploadRunner::DeleteNextDirect()
{
    deleteJobs(false);
}

void UploadRunner::deleteJobs(bool removeEntries)
{
    m_workspace.abortFlag().clear();
    DoneBytes = 0;
    m_workspace.BusyBegin();
    FileList &list = m_workspace.fileList();
    const bool fileListMode = m_workspace.isFileListMode();
    const TransferList jobs = m_workspace.transferList();
    std::size_t next = 0;
    for (; next < jobs.size() && m_session.CanContinue(); ++next) {
        const TSendObj &job = jobs[next];
        m_workspace.ShowStatus(QStringLiteral("Lösche : ") + job.LocalName);
        const bool withEntry = removeEntries && fileListMode;
        const qsizetype row = withEntry ? showEntryOf(job.LocalName) : -1;
        const QString entryName = row >= 0 ? list.at(row).EntryName : QString();
        m_session.client().settings().hostFileName = job.RemoteName;
        if (!m_session.ExecuteCmd([this] { return m_session.client().dele(); })) {
            ++counts.deleteFailed;
            continue;
        }
        ++counts.deleted;
        DoneBytes += job.Size;
        if (withEntry && !entryName.isEmpty()) {
            const qsizetype current = list.find(entryName);
            if (current >= 0) {
                m_workspace.selection().clear();
                list.remove(current);
            }
            m_workspace.announceTotals();
        }
    }
    counts.notTried += int(jobs.size() - next);

    m_workspace.sounds().OkSound();
    m_workspace.transferList().clear();
    m_progress.ClearProgress();
    if (hooks.remoteReload)
        hooks.remoteReload();
    m_workspace.abortFlag().clear();
    m_workspace.BusyEnd();
}

void UploadRunner::SetAttrNext(const QString &attribute)
{
    m_workspace.abortFlag().clear();
    m_workspace.fileList().totals.ListBytes = 0;
    DoneBytes = 0;
    m_progress.TotalBytes = 0;
    const TransferList jobs = m_workspace.transferList();
    if (jobs.empty())
        return;
    m_workspace.selection().clear();
    m_workspace.BusyBegin();
    m_progress.StartmsEstTimer();
    RemoteCheckRelPath();
    ftp::FtpClient &client = m_session.client();
    for (const TSendObj &job : jobs) {
        if (!m_session.CanContinue())
            break;
        showEntryOf(job.LocalName);
        m_workspace.ShowStatus(QStringLiteral("Setze Attribute : ") + job.RemoteName);
        client.settings().localFileName = QStringLiteral("SITE CHMOD ") + attribute + QLatin1Char(' ') + job.RemoteName;
        m_session.ExecuteCmd([&client] { return client.quote(); });
    }
    m_workspace.selection().clear();
    m_workspace.sounds().OkSound();
    endBatch();
}

qint64 UploadRunner::putEachJob()
{
    qint64 bytes = 0;
    const TransferMode mode = m_session.transferMode;
    const QString &asciiList = m_workspace.project().config.asciiExtensions;
    for (const TSendObj &job : m_workspace.transferList()) {
        if (!m_session.CanContinue())
            break;
        const bool ascii = uploadrules::sendsAscii(mode, asciiList, job.LocalName);
        if (PutFile(job.RemoteName, job.LocalName, ascii, job.Size, false))
            bytes += m_session.client().transferBytes();
    }
    return bytes;
}

bool UploadRunner::UploadSingleFile(const QString &localName, const QString &serverName)
{
    m_progress.ClearProgress();
    const qint64 size = QFileInfo(localName).size();
    bool complete = false;
    m_session.AConnectToServerExecute();
    if (m_session.LoggedIn) {
        TransferList &jobs = m_workspace.transferList();
        jobs.clear();
        TSendObj job;
        job.Size = size;
        job.RemoteName = serverName;
        job.LocalName = localName;
        jobs.push_back(job);
        m_progress.TotalBytes = size;
        m_progress.StartmsEstTimer();
        const qint64 bytes = hooks.uploadJobs ? hooks.uploadJobs() : putEachJob();
        complete = bytes == size;
    }
    m_workspace.transferList().clear();
    m_progress.ClearProgress();
    return complete;
}

} // namespace loftwing
