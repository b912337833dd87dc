#include "core/filelist/sentcontenttracker.h"

#include "core/filelist/fileentry.h"

namespace loftwing {

SentContentTracker::SentContentTracker(ContentDigests &digests) : m_digests(digests)
{
}

std::optional<SentContent> SentContentTracker::readContent(const QString &path)
{
    const std::optional<FileDigest> file = filedigest::digestOfFile(path);
    if (!file)
        return std::nullopt;
    SentContent content;
    content.digest = file->digest;
    content.stamp = file->stamp;
    // A write after the reading in the clock tick of the file's last change leaves its stamp
    // as it is; within a time step of that change the stamp is not trusted.
    content.racy = file->stamp.changedNs >= filedigest::nowNs() - kTimeStepNs;
    return content;
}

bool SentContentTracker::holdsSentContent(const FileEntry &entry, const std::function<QString()> &pathOfFile,
                                          const FileStamp &stamp, const QString &modifiedText)
{
    const bool timeChanged = modifiedText != entry.sentText;
    const SentContent *recorded = m_digests.find(entry.entryName);
    // A digest of another sending (the entry was marked as sent by hand since) says nothing.
    if (recorded && recorded->sentTextKey != filedigest::digestOfText(entry.sentText))
        recorded = nullptr;
    if (!recorded) {
        if (timeChanged)
            return false;
        // No digest of this sending (a list made before digests were kept, an entry marked as
        // sent by hand): with its time unchanged the file counts as sent as it is.
        recordUnchanged(entry.entryName, modifiedText, pathOfFile(), std::nullopt);
        return true;
    }
    if (!recorded->known || stamp.size != recorded->stamp.size) {
        forget(entry.entryName);
        return false;
    }
    if (stamp == recorded->stamp && !recorded->racy) {
        // Not written since: only the time text changed (a time zone or daylight-saving rule).
        if (timeChanged) {
            SentContent content = *recorded;
            content.sentTextKey = filedigest::digestOfText(modifiedText);
            store(entry.entryName, content);
        }
        return true;
    }
    if (recordUnchanged(entry.entryName, modifiedText, pathOfFile(), recorded->digest))
        return true;
    forget(entry.entryName);
    return false;
}

void SentContentTracker::recordSent(const QString &entryName, const QString &sentText,
                                    const std::optional<SentContent> &readBeforeSending)
{
    SentContent content;
    if (readBeforeSending)
        content = *readBeforeSending;
    else
        content.known = false;
    content.sentTextKey = filedigest::digestOfText(sentText);
    store(entryName, content);
}

bool SentContentTracker::recordUnchanged(const QString &entryName, const QString &sentText, const QString &path,
                                         std::optional<quint64> expectedDigest)
{
    std::optional<SentContent> content = readContent(path);
    if (!content || (expectedDigest && content->digest != *expectedDigest))
        return false;
    content->sentTextKey = filedigest::digestOfText(sentText);
    store(entryName, *content);
    return true;
}

void SentContentTracker::store(const QString &entryName, const SentContent &content)
{
    const SentContent *recorded = m_digests.find(entryName);
    if (recorded && *recorded == content)
        return;
    // A racy digest found settled is only kept in memory: saving the list for it alone is not
    // worth it, and until the next save a check reads the file once more.
    SentContent settled = content;
    settled.racy = true;
    const bool onlySettled = recorded && recorded->racy && *recorded == settled;
    m_digests.set(entryName, content);
    m_digestsChanged = m_digestsChanged || !onlySettled;
}

void SentContentTracker::forget(const QString &entryName)
{
    if (!m_digests.find(entryName))
        return;
    m_digests.remove(entryName);
    m_digestsChanged = true;
}

} // namespace loftwing
