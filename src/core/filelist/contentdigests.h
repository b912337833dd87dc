#pragma once

#include "core/base/filedigest.h"
#include "core/filelist/fileentry.h"

#include <QByteArray>
#include <QHash>

#include <vector>

namespace loftwing {

// What is known of the content the server holds of one entry.
struct SentContent
{
    // The digest of the local file when it was sent, or when a check found it unchanged since.
    quint64 digest = 0;
    // The local file the digest was read from.
    FileStamp stamp;
    // filedigest::digestOfText of the entry's sent time text: the digest belongs to that sending
    // only (an entry marked as sent by hand has another one).
    quint64 sentTextKey = 0;
    // False when the file was written while it was being sent: what the server holds is not known.
    bool known = true;
    // Read within one time step of the file's last change: a later write in the same clock tick
    // may have left the stamp as it is, so the next check reads the file again.
    bool racy = false;

    friend bool operator==(const SentContent &, const SentContent &) = default;
};

// The content digests of the list's entries, kept in a file of their own beside the list (the
// list's stored format stays as it is). Entries are found by their name exactly as the list
// spells it.
class ContentDigests
{
public:
    const SentContent *find(const QString &entryName) const;
    void set(const QString &entryName, const SentContent &content);
    void remove(const QString &entryName);
    void clear() { m_contents.clear(); }
    qsizetype size() const { return m_contents.size(); }

    // The stored form, with the digests of the given entries only (those of entries that left
    // the list are dropped).
    QByteArray toBytes(const std::vector<FileEntry> &entries) const;
    // Reads the stored form. A damaged, cut or unknown form gives an empty store: the digests
    // are taken again where they are needed.
    static ContentDigests fromBytes(const QByteArray &bytes);

private:
    static quint64 keyOf(const QString &entryName) { return filedigest::digestOfText(entryName); }

    // By the digest of the entry name: 8 bytes a key instead of the name's text.
    QHash<quint64, SentContent> m_contents;
};

} // namespace loftwing
