#pragma once

#include <QString>

namespace loftwing::fieldcorrections {

// What a field of the project dialogs becomes when the user leaves it: a port of 20 or less
// becomes 21, a time limit of 9 or less 10, a port range bound above 65535 0, a band limit of 1
// or 2 becomes 3, and the folder attribute is made three octal digits (see attributeText). An
// empty number counts as 0. Other keys and texts that are no number come back unchanged.
QString corrected(const QString &key, const QString &value);

// A band limit of 1 or 2 KB/s is raised to 3; other values stay.
int bandLimit(int limit);

// An attribute text as three octal digits: trimmed, filled up with blanks to three places, and
// each place that holds no octal digit replaced by the place's default of "705".
QString attributeText(const QString &text);

// The permission text ("rwx r-x r-x") of an attribute text, after attributeText.
QString permissionText(const QString &attribute);

// The local root folder as typed: trimmed; a text that names no existing folder gives the
// German message the dialogs show, else an empty problem.
QString rootFolderProblem(const QString &folder);
// The root folder as it is stored: absolute, cleaned, with a trailing "/".
QString storedRootFolder(const QString &folder);

} // namespace loftwing::fieldcorrections
