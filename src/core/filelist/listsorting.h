#pragma once

#include "core/filelist/fileentry.h"

#include <vector>

namespace loftwing {

class FileList;

// The orders the file list can be sorted in: the seven columns and four further keys.
namespace listsorting {

enum Key : int {
    ByName = 0,     // folder part ignoring case, then the whole name ignoring case
    ByStatus = 1,   // text, case-sensitive
    ByMarker = 2,   // text, case-sensitive
    BySize = 3,     // shorter size text first, then as text
    ByModified = 4, // timestamp comparison
    BySent = 5,
    ByTransfer = 6,
    ByState = 7,    // state number
    BySelection = 8, // selected entries after unselected ones
    ByFileName = 9, // from the last backslash on, ignoring case
    ByExtension = 10, // the extension, ignoring case
};

inline constexpr int kNoColumn = 9999;

// Compares two entries by a key (BySelection needs the selection flags, given by the caller):
// negative, zero or positive.
int compare(const FileEntry &left, const FileEntry &right, Key key);

// Sorts the list by the key, descending when asked. selected holds one flag per row (only read
// for BySelection) and is reordered along with the entries. Returns the new row of every
// formerly selected entry.
std::vector<qsizetype> sort(FileList &list, Key key, bool descending, std::vector<bool> selected = {});

} // namespace listsorting

// How the list is sorted now: the sort column (kNoColumn for none) and the direction. A column
// header shows an arrow only while sorted by that column.
struct ListSortState
{
    int column = listsorting::kNoColumn;
    bool descending = false;
    bool arrowShown = false;
};

} // namespace loftwing
