#include "core/filelist/fileentry.h"

namespace loftwing {

QString statusTextOf(EntryState state)
{
    switch (state) {
    case EntryState::StateNone:
        return {};
    case EntryState::StateIgnore:
        return QStringLiteral("Ignorieren");
    case EntryState::StateLocalDeleted:
        return QStringLiteral("Wurde lokal gelöscht");
    case EntryState::StateChanged:
        return QStringLiteral("Prüfungsergebnis positiv, wird gesendet");
    case EntryState::StateAlwaysSend:
        return QStringLiteral("\"immer senden\", wird gesendet");
    case EntryState::StateTransferError:
        return QStringLiteral("Übertragungsfehler, muss nochmals gesendet werden");
    case EntryState::StateServerDelete:
        return QStringLiteral("Wird vom Server gelöscht");
    }
    return {};
}

EntryState entryStateFromNumber(qint64 number)
{
    if (number < 0 || number >= kEntryStateCount)
        return EntryState::StateNone;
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
