/*
 * Maps entry states to the status texts shown in the list and stored numbers back to states, and
 * supplies the two transient texts of the new-file search.
 */
#include "core/filelist/fileentry.h"

namespace loftwing {

QString statusTextOf(EntryState state)
{
    switch (state) {
    case EntryState::UpToDate:
        return {};
    case EntryState::Ignored:
        return QStringLiteral("Ignorieren");
    case EntryState::DeletedLocally:
        return QStringLiteral("Wurde lokal gelöscht");
    case EntryState::Changed:
        return QStringLiteral("Prüfungsergebnis positiv, wird gesendet");
    case EntryState::AlwaysSend:
        return QStringLiteral("\"immer senden\", wird gesendet");
    case EntryState::SendFailed:
        return QStringLiteral("Übertragungsfehler, muss nochmals gesendet werden");
    case EntryState::DeleteOnServer:
        return QStringLiteral("Wird vom Server gelöscht");
    }
    // Reached only for a value outside the enumerators, such as one cast from an unchecked number;
    // such a value shows no text.
    return {};
}

EntryState entryStateFromNumber(qint64 number)
{
    // Checked before the cast so every result is a listed state: 7 or -1 read as UpToDate, 6 as
    // DeleteOnServer.
    if (number < 0 || number >= kEntryStateCount)
        return EntryState::UpToDate;
    return static_cast<EntryState>(number);
}

QString newFileStatusText()
{
    return QStringLiteral("Neue Datei");
}

QString letterCaseChangedStatusText()
{
    return QStringLiteral("Schreibweise geändert");
}

} // namespace loftwing
