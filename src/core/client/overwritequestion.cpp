/*
 * Builds the question shown before a transfer writes over a file of the same name. FileFacts
 * gathers a size and a time from a listing text or a local file. OverwriteQuestion compares the
 * two sides to the minute through minuteOf, picks the default answer, and renders the German text
 * with the local and server lines placed by direction.
 */
#include "core/client/overwritequestion.h"

#include "core/base/textforms.h"

#include <QFileInfo>

#include <utility>

namespace loftwing {

namespace {

// Minutes since the epoch: listings give no seconds, so files are compared to the minute.
qint64 minuteOf(const QDateTime &time)
{
    const qint64 seconds = time.toSecsSinceEpoch();
    // Rounds toward negative infinity so that times before the epoch fall into the right minute:
    // -1 s gives -60/60 = -1 and -61 s gives -120/60 = -2. Plain division would put -1 s into
    // minute 0.
    return seconds >= 0 ? seconds / 60 : (seconds - 59) / 60;
}

} // namespace

FileFacts FileFacts::fromListing(qint64 size, const QString &dateText)
{
    FileFacts facts;
    facts.size = size;
    // An unparsable text gives an invalid QDateTime, which differs and defaultAnswer then treat as
    // unknown.
    facts.modified = QDateTime::fromString(dateText, QStringLiteral("dd.MM.yyyy-HH:mm"));
    return facts;
}

FileFacts FileFacts::ofLocalFile(const QString &path)
{
    const QFileInfo info(path);
    FileFacts facts;
    // A link, or a missing or special entry, keeps size -1 and an invalid time, so differs reports
    // true.
    if (info.isSymLink() || !info.isFile())
        return facts;
    facts.size = info.size();
    facts.modified = info.lastModified();
    return facts;
}

OverwriteQuestion::OverwriteQuestion(TransferDirection direction, QString name, FileFacts existing, FileFacts incoming)
    : m_direction(direction), m_name(std::move(name)), m_existing(std::move(existing)), m_incoming(std::move(incoming))
{
}

bool OverwriteQuestion::differs() const
{
    if (m_existing.size < 0 || m_existing.size != m_incoming.size)
        return true;
    if (!m_existing.modified.isValid() || !m_incoming.modified.isValid())
        return true;
    // Example: two files of 3000 bytes modified at 18:40:10 and 18:40:50 fall in the same minute
    // and do not differ.
    return minuteOf(m_existing.modified) != minuteOf(m_incoming.modified);
}

bool OverwriteQuestion::existingIsNewer() const
{
    return m_existing.modified.isValid() && m_incoming.modified.isValid()
           && minuteOf(m_existing.modified) > minuteOf(m_incoming.modified);
}

ReplaceAnswer OverwriteQuestion::defaultAnswer() const
{
    // Replace is the default only when the incoming file is strictly newer to the minute. Equal
    // minutes, or any unknown time, give Skip.
    const bool incomingIsNewer = m_existing.modified.isValid() && m_incoming.modified.isValid()
                                 && minuteOf(m_incoming.modified) > minuteOf(m_existing.modified);
    return incomingIsNewer ? ReplaceAnswer::Replace : ReplaceAnswer::Skip;
}

QString OverwriteQuestion::factsText(const FileFacts &facts)
{
    // No-break spaces: the box wraps its text, but never inside a size or a time.
    const QChar noBreak(0x00A0);
    const QString size = facts.size < 0 ? QStringLiteral("Größe unbekannt")
                                        : textforms::sizeText(quint64(facts.size)) + noBreak + QStringLiteral("Bytes");
    const QString time = facts.modified.isValid()
                             ? facts.modified.toString(QStringLiteral("dd.MM.yyyy")) + noBreak
                                   + facts.modified.toString(QStringLiteral("HH:mm"))
                             : QStringLiteral("Zeit unbekannt");
    return size + QStringLiteral(", ") + time;
}

QString OverwriteQuestion::text() const
{
    const bool download = m_direction == TransferDirection::Download;
    // In a download the existing file is the local one; in an upload it is the server's. The two
    // facts are swapped so that "Lokal" always comes first.
    const QString local = download ? factsText(m_existing) : factsText(m_incoming);
    const QString server = download ? factsText(m_incoming) : factsText(m_existing);
    QString text = QStringLiteral("Die Datei ") + m_name
                   + (download ? QStringLiteral(" gibt es schon im lokalen Ordner.")
                               : QStringLiteral(" gibt es schon auf dem Server."))
                   + QStringLiteral("\n\nLokal: ") + local + QStringLiteral("\nServer: ") + server
                   + QStringLiteral("\n\n");
    // The warning names whichever side already exists, following existingIsNewer.
    if (existingIsNewer())
        text += download ? QStringLiteral("Die lokale Datei ist neuer.\n")
                         : QStringLiteral("Die Datei auf dem Server ist neuer.\n");
    text += download ? QStringLiteral("Soll sie durch die vom Server ersetzt werden?")
                     : QStringLiteral("Soll sie durch die lokale ersetzt werden?");
    return text;
}

QStringList OverwriteQuestion::answerCaptions()
{
    // The order matches the ReplaceAnswer values 0 to 3, so an index into this list converts
    // directly to an answer.
    return {QStringLiteral("Ersetzen"), QStringLiteral("Überspringen"), QStringLiteral("Alle ersetzen"),
            QStringLiteral("Alle überspringen")};
}

} // namespace loftwing
