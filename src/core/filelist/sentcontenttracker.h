#pragma once

#include "core/filelist/contentdigests.h"

#include <QString>

#include <functional>
#include <optional>

namespace loftwing {

struct FileEntry;

// Lets the content, not the time, decide whether an up-to-date entry is to be sent again: the
// digest of each file is read before it is sent and recorded when the send succeeded; a check
// compares a file with what was sent when its stamp says it may have been written since (a new
// time, a new inode change time, a racy recording). Files whose stamp is as recorded are not read.
class SentContentTracker
{
public:
    // The list's time texts have a resolution of two seconds: a file read within one such step
    // of its last change is read again at the next check.
    static constexpr qint64 kTimeStepNs = 2'000'000'000;

    explicit SentContentTracker(ContentDigests &digests);

    // The digest and stamp of the file at path as it is now, racy when it changed within one
    // time step; the sent time is left for recordSent. Nothing when it cannot be read.
    static std::optional<SentContent> readContent(const QString &path);

    // At the change check, for an up-to-date entry whose local file exists under its name (at
    // the path pathOfFile gives, asked only when the file is to be read) with stamp, and whose time text is now modifiedText: whether the file still holds
    // the content that was sent. When it does, the digest belongs to modifiedText from here on
    // (the caller takes it as the sent time too). An entry without a digest keeps the time's
    // answer; when its time is unchanged, the file's digest is taken now, once.
    bool holdsSentContent(const FileEntry &entry, const std::function<QString()> &pathOfFile,
                          const FileStamp &stamp, const QString &modifiedText);
    // A send of the entry succeeded, its sent time now sentText; readBeforeSending is what
    // readContent gave before the send began. Without it, what the server holds is not known
    // and the next check sends the file again.
    void recordSent(const QString &entryName, const QString &sentText,
                    const std::optional<SentContent> &readBeforeSending);

    // Whether digests were taken, changed or dropped: the store is to be saved with the list.
    bool digestsChanged() const { return m_digestsChanged; }

private:
    // Reads the file at path as the content sent at sentText, when its digest is expectedDigest
    // (or any, without one); false when it cannot be read or differs.
    bool recordUnchanged(const QString &entryName, const QString &sentText, const QString &path,
                         std::optional<quint64> expectedDigest);
    void store(const QString &entryName, const SentContent &content);
    void forget(const QString &entryName);

    ContentDigests &m_digests;
    bool m_digestsChanged = false;
};

} // namespace loftwing
