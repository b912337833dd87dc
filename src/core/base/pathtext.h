#pragma once

#include <QString>

// Conversions between file-list entry names ("..\bilder\logo.gif"), local paths and server paths.
namespace loftwing::pathtext {

// Appends the separator to a non-empty text that does not already end with it.
QString addTrailingBackslash(const QString &text);
QString addTrailingSlash(const QString &text);
// Removes one trailing backslash or "/".
QString removeTrailingSeparator(const QString &text);

// A folder path with one trailing "/" ("/" for an empty path), ready for a name to be appended.
QString folderWithSlash(const QString &folder);
// The folder above a "/"-separated path, trailing "/" ignored; "/" for a path in the root folder.
QString parentFolder(const QString &path);

// 1-based position of the last "/" or backslash; 0 when there is none.
int lastSlashPosition(const QString &text);
int lastBackslashPosition(const QString &text);

QString backslashesToSlashes(const QString &text);
QString slashesToBackslashes(const QString &text);

// The entry name without its first three characters, backslashes turned into "/":
// "..\bilder\logo.gif" gives "bilder/logo.gif".
QString unixFullName(const QString &entryName);
// unixFullName cut just after its last "/": "bilder/"; empty for an entry in the root folder.
QString unixFolder(const QString &entryName);
// The part after the last backslash.
QString unixFileName(const QString &path);

// Replaces every occurrence of oldText (ignoring case) by newText, again and again while oldText
// still occurs (tested case-sensitively). newText must not contain oldText.
QString replaceUntilGone(const QString &oldText, const QString &newText, QString text);

} // namespace loftwing::pathtext
