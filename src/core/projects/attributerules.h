#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace loftwing {

// One row of the project's table of attribute rules: after upload, files with one of the
// extensions get the attribute (three octal digits), if the row is ticked.
struct AttributeRow
{
    bool checked = false;
    QString extensions; // "php,php3"
    QString attribute;  // "705"

    friend bool operator==(const AttributeRow &, const AttributeRow &) = default;
};

namespace attributerules {

// The rows the project dialog shows when the project has none.
QList<AttributeRow> defaultRows();

// The "lvattr" form: for each row with extensions and attribute,
// "\"" + True|False + "\",\"" + extensions + "\",\"" + attribute + "\"|".
QString writeRows(const QList<AttributeRow> &rows);
QList<AttributeRow> readRows(const QString &text);

// The "EAttr" form: comma text of "extensions,attribute" for every ticked row.
QString writeCheckedRules(const QList<AttributeRow> &rows);
// Reads "EAttr": each rule trimmed and lower-cased; rules shorter than three characters or not
// ending in three octal digits are dropped.
QStringList readRules(const QString &text);

} // namespace attributerules
} // namespace loftwing
