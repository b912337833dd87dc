#include "gui/editor/keywordlexer.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>

namespace loftwing {

namespace {

bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
           || static_cast<unsigned char>(c) >= 0x80;
}

} // namespace

KeywordLexer::KeywordLexer(Kind kind, const QStringList &keywords, QObject *parent)
    : QsciLexerCustom(parent), m_kind(kind)
{
    for (const QString &word : keywords)
        m_keywords.insert(kind == Kind::Basic ? word.toLower().toUtf8() : word.toUtf8());
}

const char *KeywordLexer::language() const
{
    return m_kind == Kind::Log ? "Log" : "Basic";
}

QString KeywordLexer::description(int style) const
{
    switch (style) {
    case Default:
        return QStringLiteral("Default");
    case Keyword:
        return QStringLiteral("Reserved words");
    case Comment:
        return QStringLiteral("Comment");
    case String:
        return QStringLiteral("String");
    case Number:
        return QStringLiteral("Number");
    case TimeStamp:
        return QStringLiteral("Time stamp");
    case WebAddress:
        return QStringLiteral("Web address");
    default:
        return {};
    }
}

QColor KeywordLexer::defaultColor(int style) const
{
    switch (style) {
    case Keyword:
        return m_kind == Kind::Log ? QColor(Qt::red) : QColor(Qt::blue);
    case Comment:
        return QColor(0x00, 0x80, 0x00);
    case String:
        return QColor(0x80, 0x00, 0x80);
    case Number:
        return QColor(0x00, 0x80, 0x80);
    case TimeStamp:
        return QColor(0x80, 0x80, 0x80);
    case WebAddress:
        return QColor(0x00, 0x00, 0xC0);
    default:
        return QsciLexerCustom::defaultColor(style);
    }
}

QFont KeywordLexer::defaultFont(int style) const
{
    QFont font = QsciLexerCustom::defaultFont(style);
    if (style == Keyword)
        font.setBold(true);
    if (style == WebAddress)
        font.setUnderline(true);
    if (style == Comment)
        font.setItalic(true);
    return font;
}

void KeywordLexer::styleText(int start, int end)
{
    QsciScintilla *area = editor();
    if (!area || start >= end)
        return;
    // Whole lines, so that a line is always styled from its start.
    const int firstLine = int(area->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start));
    const int lastLine = int(area->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, end));
    for (int line = firstLine; line <= lastLine; ++line) {
        const long lineStart = area->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        const long lineEnd = area->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
        // The range is copied with a closing NUL byte.
        QByteArray bytes(int(lineEnd - lineStart) + 1, '\0');
        area->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, lineStart, lineEnd, bytes.data());
        bytes.chop(1);
        styleLine(bytes, int(lineStart));
    }
}

void KeywordLexer::styleLine(const QByteArray &line, int lineStart)
{
    startStyling(lineStart);
    const int size = int(line.size());
    int i = 0;
    const auto run = [this, &i](int length, int style) {
        setStyling(length, style);
        i += length;
    };
    // A log line begins with a time stamp "hh:mm:ss zzz ".
    if (m_kind == Kind::Log && size >= 13 && line.at(2) == ':' && line.at(5) == ':')
        run(13, TimeStamp);
    while (i < size) {
        const char c = line.at(i);
        if (m_kind == Kind::Basic && c == '\'') {
            run(size - i, Comment);
        } else if (m_kind == Kind::Basic && c == '"') {
            int close = line.indexOf('"', i + 1);
            run((close < 0 ? size : close + 1) - i, String);
        } else if (m_kind == Kind::Log && (line.mid(i, 7) == "http://" || line.mid(i, 8) == "https://"
                                           || line.mid(i, 6) == "ftp://" || line.mid(i, 4) == "www.")) {
            int stop = i;
            while (stop < size && line.at(stop) != ' ' && line.at(stop) != '\t' && line.at(stop) != '"'
                   && line.at(stop) != '<' && line.at(stop) != '>')
                ++stop;
            run(stop - i, WebAddress);
        } else if (isWordByte(c)) {
            int stop = i;
            while (stop < size && isWordByte(line.at(stop)))
                ++stop;
            QByteArray word = line.mid(i, stop - i);
            if (m_kind == Kind::Basic)
                word = word.toLower();
            if (m_kind == Kind::Basic && word == "rem")
                run(size - i, Comment);
            else if (m_keywords.contains(word))
                run(stop - i, Keyword);
            else
                run(stop - i, (c >= '0' && c <= '9') ? Number : Default);
        } else {
            run(1, Default);
        }
    }
}

} // namespace loftwing
