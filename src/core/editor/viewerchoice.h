#pragma once

#include <QByteArray>
#include <QString>

// Which window shows a file: the image window, the editor, or none (the desktop's own program
// may then open it).
namespace loftwing::viewerchoice {

enum class Viewer { None = 0, Image = 1, Text = 2 };

// The file's extension from its last "." (dot included), in lower case; empty when there is none.
QString extensionOf(const QString &path);
// True when every byte is a tab, line feed, carriage return, Ctrl+Z or at least a blank.
bool looksLikeText(const QByteArray &start);
// Programs, archives and sounds show nothing; the image kinds show as images; a server path
// (holding "/" but not yet fetched) shows as text; a local file shows as text when its first
// 256 bytes pass the text test (an empty file passes), else nothing.
Viewer choose(const QString &path, bool serverPath = false);

} // namespace loftwing::viewerchoice
