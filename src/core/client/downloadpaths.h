#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How names from a server become local paths. A server chooses its names freely; here they may
// only ever name one entry inside the folder the user chose.
namespace loftwing::downloadpaths {

// True when a server name may become one component of a local path: not empty, not "." or "..",
// and holding no "/", no "\", no NUL and no other control character.
bool isUsableLocalName(const QString &name);

// The local path of a server path below serverFolder, inside targetFolder: the parts after
// serverFolder joined under targetFolder. Nothing when serverPath does not lie below
// serverFolder or when any of its parts is not a usable local name.
std::optional<QString> localPathBelow(const QString &targetFolder, const QString &serverFolder,
                                      const QString &serverPath);

// The last part of a server path ("/www/a.htm" gives "a.htm", "/" gives "").
QString lastPart(const QString &serverPath);

// A server name for messages and the log: control characters as \xNN.
QString shownName(const QString &name);

// The file a download writes before it is complete, beside its target; a later download of the
// same file continues it.
QString partialFileOf(const QString &localPath);

} // namespace loftwing::downloadpaths
