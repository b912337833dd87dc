#include "core/projects/attributerules.h"

#include "core/base/commatext.h"

namespace loftwing::attributerules {

namespace {

bool endsInThreeOctalDigits(const QString &rule)
{
    if (rule.size() < 3)
        return false;
    for (qsizetype i = rule.size() - 3; i < rule.size(); ++i) {
        if (rule.at(i) < u'0' || rule.at(i) > u'7')
            return false;
    }
    return true;
}

} // namespace

QList<AttributeRow> defaultRows()
{
    return {
        {false, QStringLiteral("htm,html"), QStringLiteral("604")},
        {false, QStringLiteral("php,php3,php4,php5"), QStringLiteral("705")},
        {false, QStringLiteral("cgi,pl,pm"), QStringLiteral("705")},
    };
}

QString writeRows(const QList<AttributeRow> &rows)
{
    QString text;
    for (const AttributeRow &row : rows) {
        if (row.extensions.isEmpty() || row.attribute.isEmpty())
            continue;
        text += QLatin1Char('"') + QLatin1String(row.checked ? "True" : "False") + QLatin1String("\",\"")
              + row.extensions + QLatin1String("\",\"") + row.attribute + QLatin1String("\"|");
    }
    return text;
}

QList<AttributeRow> readRows(const QString &text)
{
    QList<AttributeRow> rows;
    QStringView rest(text);
    while (rest.size() > 14) {
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        // A row is at least as long as "\"True\",\"x\",\"7\""; a shorter one means the text is
        // not a row list.
        if (bar < 11)
            break;
        const QStringList fields = commatext::split(rest.left(bar).toString());
        rest = rest.mid(bar + 1);
        if (fields.size() < 3 || fields.at(1).isEmpty() || fields.at(2).isEmpty())
            continue;
        rows.append({fields.at(0).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0, fields.at(1),
                     fields.at(2)});
    }
    return rows;
}

QString writeCheckedRules(const QList<AttributeRow> &rows)
{
    QStringList rules;
    for (const AttributeRow &row : rows) {
        if (row.checked && !row.extensions.isEmpty() && !row.attribute.isEmpty())
            rules.append(row.extensions + QLatin1Char(',') + row.attribute);
    }
    return commatext::join(rules);
}

QStringList readRules(const QString &text)
{
    QStringList rules;
    for (const QString &item : commatext::split(text)) {
        const QString rule = item.trimmed().toLower();
        if (endsInThreeOctalDigits(rule))
            rules.append(rule);
    }
    return rules;
}

} // namespace loftwing::attributerules
