#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The editor's text with its highlighting written as an HTML page or an RTF document.
namespace loftwing::styledexport {

struct Style
{
    quint32 foreground = 0x000000; // 0xRRGGBB
    quint32 background = 0xFFFFFF;
    bool bold = false;
    bool italic = false;
};

// A stretch of text in one style; styles index the list passed beside the runs.
struct Run
{
    QString text;
    int style = 0;
};

// A UTF-8 HTML page titled title, the text in a <pre> block in the font given.
QByteArray html(const QString &title, const QString &fontFamily, const QList<Style> &styles, const QList<Run> &runs);
// An RTF document; characters beyond ASCII are written as \uN escapes, line ends as \par.
QByteArray rtf(const QString &fontFamily, int pointSize, const QList<Style> &styles, const QList<Run> &runs);

} // namespace loftwing::styledexport
