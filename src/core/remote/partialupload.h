#pragma once

#include <QString>

namespace loftwing::partialupload {

// The temporary name an upload goes to before it is renamed over its real name: in the same
// folder, hidden, ".NAME.loftwing-part" ("www/a.html" gives "www/.a.html.loftwing-part").
QString temporaryPath(const QString &remotePath);
// The file name part of a path.
QString fileNameOf(const QString &remotePath);
// Whether a file name is such a temporary name (a listing may show one a cut upload left).
bool isTemporaryName(const QString &fileName);

} // namespace loftwing::partialupload
