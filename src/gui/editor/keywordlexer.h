#pragma once

#include <Qsci/qscilexercustom.h>

#include <QSet>
#include <QStringList>

namespace loftwing {

// A small highlighter for the schemes the editor component has no lexer for: the reserved words
// a scheme file lists, strings, comments, and (for the log) time stamps and web addresses.
// It styles only the part of the text that is shown, so a large log opens at once.
class KeywordLexer : public QsciLexerCustom
{
    Q_OBJECT
public:
    enum Style { Default = 0, Keyword = 1, Comment = 2, String = 3, Number = 4, TimeStamp = 5, WebAddress = 6 };
    enum class Kind {
        Basic, // "'" and "REM" comments, words compared ignoring case
        Log,   // the session log: time stamps, labels, web addresses
    };

    KeywordLexer(Kind kind, const QStringList &keywords, QObject *parent = nullptr);

    const char *language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    void styleText(int start, int end) override;

private:
    void styleLine(const QByteArray &line, int lineStart);

    Kind m_kind;
    QSet<QByteArray> m_keywords;
};

} // namespace loftwing
