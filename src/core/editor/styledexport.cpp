#include "core/editor/styledexport.h"

namespace loftwing::styledexport {

namespace {

QString colourText(quint32 rgb)
{
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

const Style &styleOf(const QList<Style> &styles, int index)
{
    static const Style plain;
    return index >= 0 && index < styles.size() ? styles.at(index) : plain;
}

} // namespace

QByteArray html(const QString &title, const QString &fontFamily, const QList<Style> &styles, const QList<Run> &runs)
{
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
                  + title.toHtmlEscaped() + QStringLiteral("</title>\n<style>\n");
    for (qsizetype i = 0; i < styles.size(); ++i) {
        const Style &s = styles.at(i);
        out += QStringLiteral(".s%1 { color: %2; background: %3;%4%5 }\n")
                   .arg(i)
                   .arg(colourText(s.foreground), colourText(s.background),
                        s.bold ? QStringLiteral(" font-weight: bold;") : QString(),
                        s.italic ? QStringLiteral(" font-style: italic;") : QString());
    }
    out += QStringLiteral("</style>\n</head>\n<body>\n<pre style=\"font-family: '")
           + QString(fontFamily).remove(u'\'').toHtmlEscaped() + QStringLiteral("', monospace;\">");
    for (const Run &run : runs) {
        QString text = run.text;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        out += QStringLiteral("<span class=\"s%1\">").arg(run.style) + text.toHtmlEscaped() + QStringLiteral("</span>");
    }
    out += QStringLiteral("</pre>\n</body>\n</html>\n");
    return out.toUtf8();
}

QByteArray rtf(const QString &fontFamily, int pointSize, const QList<Style> &styles, const QList<Run> &runs)
{
    QByteArray out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern ";
    for (const QChar c : fontFamily) {
        if (c.unicode() >= 32 && c.unicode() < 128 && c != u'{' && c != u'}' && c != u'\\' && c != u';')
            out += char(c.unicode());
    }
    out += ";}}\n{\\colortbl;";
    // Colour 1 + 2i is the foreground of style i, 2 + 2i its background.
    for (const Style &s : styles) {
        for (const quint32 rgb : {s.foreground, s.background})
            out += "\\red" + QByteArray::number((rgb >> 16) & 0xFF) + "\\green" + QByteArray::number((rgb >> 8) & 0xFF)
                   + "\\blue" + QByteArray::number(rgb & 0xFF) + ';';
    }
    out += "}\n\\f0\\fs" + QByteArray::number(qMax(1, pointSize) * 2) + ' ';
    for (const Run &run : runs) {
        const Style &s = styleOf(styles, run.style);
        const bool known = run.style >= 0 && run.style < styles.size();
        out += "{";
        if (known)
            out += "\\cf" + QByteArray::number(1 + 2 * run.style) + "\\highlight" + QByteArray::number(2 + 2 * run.style);
        if (s.bold)
            out += "\\b";
        if (s.italic)
            out += "\\i";
        out += ' ';
        const QString &text = run.text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (c == u'\r') {
                if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                    ++i;
                out += "\\par\n";
            } else if (c == u'\n') {
                out += "\\par\n";
            } else if (c == u'\\' || c == u'{' || c == u'}') {
                out += '\\';
                out += char(c);
            } else if (c == u'\t') {
                out += "\\tab ";
            } else if (c < 0x80) {
                out += char(c);
            } else {
                out += "\\u" + QByteArray::number(qint16(c)) + '?';
            }
        }
        out += "}";
    }
    out += "\n}\n";
    return out;
}

} // namespace loftwing::styledexport
