#pragma once

#include <QString>

namespace loftwing {

// What the next upload has to do with an entry. The number is stored with the list.
enum class EntryState : int {
    UpToDate = 0,          // nothing to do
    Ignored = 1,        // the user excluded it from sending
    DeletedLocally = 2,  // the local file is gone; the server copy stays
    Changed = 3,       // new or changed: will be sent
    AlwaysSend = 4,    // sent on every run
    SendFailed = 5, // the last send failed: will be sent again
    DeleteOnServer = 6,  // the local file is gone: will be deleted on the server
};

inline constexpr int kEntryStateCount = 7;

// The status text of a state ("Ignorieren", "Wurde lokal gelöscht", ...); empty for UpToDate.
QString statusTextOf(EntryState state);
// States 3, 4 and 5 are sent by the next upload.
constexpr bool isToSend(EntryState state)
{
    return state == EntryState::Changed || state == EntryState::AlwaysSend
        || state == EntryState::SendFailed;
}
// An entry state from a stored number; out-of-range numbers read as UpToDate.
EntryState entryStateFromNumber(qint64 number);

// The transient status texts of the new-file search.
QString newFileStatusText();          // "Neue Datei"
QString letterCaseChangedStatusText(); // "Schreibweise geändert"

// One file of the list. The name is ".." followed by the path below the root folder with
// backslashes: "..\bilder\logo.gif".
struct FileEntry
{
    QString entryName;
    QString statusText;
    QString markerText;
    QString sizeText;
    QString modifiedText;
    QString sentText;
    QString transferText;
    EntryState state = EntryState::UpToDate;

    // Changes the state and the status text with it, so that the list never shows the text of
    // an earlier state (a file sent during an upload no longer reads "wird gesendet").
    void setState(EntryState newState)
    {
        state = newState;
        statusText = statusTextOf(newState);
    }

    friend bool operator==(const FileEntry &, const FileEntry &) = default;
};

} // namespace loftwing
