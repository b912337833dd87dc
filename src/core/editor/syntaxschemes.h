#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The syntax schemes of the editor: one file "<base>.sch" per scheme in the program folder's
// "syntax" folder, and the choice of a scheme by file extension.
//
// A scheme file is UTF-8 text of "Key=Value" lines; lines starting with "#" are comments.
//   Name=PHP in HTML          the name the document-type list shows and the extension rule picks
//   Highlighter=html          which highlighter colours the text (html, php, javascript, css,
//                             perl, pascal, basic, log)
//   Keywords=If Else ...      the reserved words of the "basic" and "log" highlighters, separated by
//                             blanks (several lines add up); the others know their language's words
namespace loftwing::syntaxschemes {

struct Scheme
{
    QString name;
    QString baseName; // the file's name up to its first "."
    QString highlighter;
    QStringList keywords;
};

// The scheme name for an extension with its dot, in any letter case; empty for none.
QString schemeNameFor(const QString &extension);
// Files without extension and ".asc" files are shown in the fixed-width font.
bool usesFixedFont(const QString &extension);
// The scheme that highlights the session log and log files; its reserved words are red and web
// addresses are marked.
inline const QString kLogScheme = QStringLiteral("logbuffer");

// One scheme file; an empty name when it cannot be read or names no scheme.
Scheme read(const QString &path);
// Every readable "*.sch" file of the folder, in file-name order; empty when the folder is missing.
QList<Scheme> list(const QString &folder);

} // namespace loftwing::syntaxschemes
