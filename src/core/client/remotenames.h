#pragma once

#include <QString>

namespace loftwing::remotenames {

// Why a name the user typed for a new or renamed file or folder cannot be used, as the German
// message the window shows; empty when the name is fine. A name is one entry of its folder: not
// empty, not "." or "..", without "/" or "\" (which would reach into other folders) and without
// NUL or other control characters (which would end or change the command line).
QString refusalOf(const QString &name);

// The name with the letters A to Z turned into lower case (or a to z into upper case); every
// other character stays as it is, so umlauts and the server's own forms are kept.
QString withLetterCase(const QString &name, bool upper);

// The command line that sets the permission bits of name: "SITE CHMOD 644 name".
QString permissionCommand(const QString &octalDigits, const QString &name);

} // namespace loftwing::remotenames
