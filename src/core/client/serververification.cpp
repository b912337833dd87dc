#include "core/client/serververification.h"

#include "core/base/pathtext.h"
#include "core/base/textforms.h"
#include "core/filelist/filelist.h"
#include "core/remote/partialupload.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace loftwing {

namespace {

bool wasSent(const FileEntry &entry)
{
    return !entry.sentText.isEmpty() && entry.state != EntryState::DeletedLocally
           && entry.state != EntryState::DeleteOnServer && entry.state != EntryState::Ignored;
}

// "dd.mm.yyyy-hh:nn" or "dd.mm.yyyy-hh:nn:ss" as a local time; invalid when neither.
QDateTime listTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy-hh:mm:ss"));
    if (!time.isValid())
        time = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy-hh:mm"));
    return time;
}

} // namespace

int VerificationReport::count(VerificationFinding::Kind kind) const
{
    int found = 0;
    for (const VerificationFinding &finding : findings)
        found += finding.kind == kind ? 1 : 0;
    return found;
}

VerificationReport compareWithServer(const std::vector<FileEntry> &entries, const RemoteTree &tree,
                                     const QString &serverRoot, const VerificationRules &rules)
{
    VerificationReport report;
    report.serverFiles = int(tree.files.size());
    QHash<QString, const RemoteFile *> onServer;
    onServer.reserve(tree.files.size());
    for (const RemoteFile &file : tree.files)
        onServer.insert(file.path, &file);

    const QString root = serverRoot.endsWith(u'/') ? serverRoot : serverRoot + u'/';
    QSet<QString> known;
    known.reserve(qsizetype(entries.size()));
    for (const FileEntry &entry : entries) {
        const QString path = root + pathtext::unixFullName(entry.entryName);
        known.insert(path);
        if (!wasSent(entry))
            continue;
        ++report.comparedEntries;
        const qint64 localSize = textforms::sizeOfText(entry.sizeText);
        const RemoteFile *file = onServer.value(path);
        VerificationFinding finding{VerificationFinding::Kind::Missing, entry.entryName, path, localSize, -1, {}};
        if (!file) {
            report.findings.append(finding);
            continue;
        }
        finding.serverSize = file->size;
        finding.serverDate = file->dateText;
        const bool text = rules.sentAsText && rules.sentAsText(entry.entryName);
        if (!text && file->size >= 0 && file->size != localSize) {
            finding.kind = VerificationFinding::Kind::SizeDiffers;
            report.findings.append(finding);
            continue;
        }
        if (rules.exactTimes) {
            const QDateTime serverTime = listTime(file->dateText);
            const QDateTime sentAt = listTime(entry.transferText);
            if (serverTime.isValid() && sentAt.isValid()
                && serverTime > sentAt.addSecs(rules.timeToleranceSeconds)) {
                finding.kind = VerificationFinding::Kind::ChangedOnServer;
                report.findings.append(finding);
            }
        }
    }
    for (const RemoteFile &file : tree.files) {
        // The temporary file of a cut upload is the upload's own: the next upload removes it.
        if (!known.contains(file.path) && !partialupload::isTemporaryName(partialupload::fileNameOf(file.path)))
            report.findings.append({VerificationFinding::Kind::Unknown, {}, file.path, -1, file.size, file.dateText});
    }
    return report;
}

int markForSending(FileList &list, const VerificationReport &report)
{
    int marked = 0;
    FileList::BulkEdit edit(list);
    for (const VerificationFinding &finding : report.findings) {
        if (finding.kind == VerificationFinding::Kind::Unknown)
            continue;
        const qsizetype row = list.find(finding.entryName);
        if (row < 0)
            continue;
        FileEntry entry = edit.at(row);
        if (entry.state == EntryState::AlwaysSend)
            continue;
        // Without the time it was sent, the next check keeps the entry as changed.
        entry.sentText.clear();
        entry.state = EntryState::Changed;
        edit.set(row, std::move(entry));
        ++marked;
    }
    return marked;
}

QString findingWord(VerificationFinding::Kind kind)
{
    switch (kind) {
    case VerificationFinding::Kind::Missing:
        return QStringLiteral("fehlt");
    case VerificationFinding::Kind::SizeDiffers:
        return QStringLiteral("Größe");
    case VerificationFinding::Kind::ChangedOnServer:
        return QStringLiteral("geändert");
    case VerificationFinding::Kind::Unknown:
        return QStringLiteral("unbekannt");
    }
    return {};
}

} // namespace loftwing
