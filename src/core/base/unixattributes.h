#pragma once

#include <QChar>
#include <QString>

#include <array>

// UNIX permission bits as the attribute dialog shows them: a permission text of 11 characters,
// "rwx r-x r-x", with the owner's flags at places 0 to 2, the group's at 4 to 6 and the others'
// at 8 to 10 (counted from 0), and the octal code of "chmod" ("755").
//
// The nine flags are numbered 0 to 8: owner read, write, execute, group read, write, execute,
// others read, write, execute.
namespace loftwing::unixattributes {

inline constexpr int kFlagCount = 9;

// "--- --- ---": nothing set; the dialog starts from it when it is given no text.
QString emptyPermissionText();

// The place of a flag in the permission text, and the letter that stands there when it is set.
int flagPlace(int flag);
QChar flagLetter(int flag);

// A flag is set when its place holds its letter; a text too short to have the place has it unset.
bool isFlagSet(const QString &text, int flag);
// The text with the flag's place set to its letter or "-". A text shorter than 11 characters is
// first completed from "--- --- ---".
QString withFlag(const QString &text, int flag, bool set);

// Three octal digits, one per group: 4 for "r" at its first place, plus 2 for "w" at its second,
// plus 1 for "x" at its third.
QString octalFromPermissionText(const QString &text);

// The three digits a typed octal code stands for: the code is trimmed and its first three
// characters are used; a missing character or one other than "0" to "7" counts as 0, anything
// after the third is ignored ("0755" gives 0, 7, 5; "9" gives 0, 0, 0).
std::array<int, 3> readOctalCode(const QString &code);
// The text with each group rewritten from its digit of the typed code: "r", "w" and "x" where the
// digit holds the bits 4, 2 and 1, "-" elsewhere. The places between the groups are kept.
QString permissionTextFromOctal(const QString &code, const QString &text);

// Whether a folder keeps its owner able to read and write it: the code begins with a digit of at
// least 6. Otherwise the dialog warns before it changes a folder.
bool ownerKeepsFolderAccess(const QString &code);

} // namespace loftwing::unixattributes
