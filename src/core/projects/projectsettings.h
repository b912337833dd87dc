#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace loftwing {

// A project's settings: lines of name "=" value. Names match ignoring case; a value is read
// without leading and trailing blanks and control characters. A writer changes only the names
// it sets, so names it does not know survive a save. Stored as UTF-8 with CR LF line ends;
// read as UTF-8, or Windows-1252 for texts of the Windows program.
class ProjectSettings
{
public:
    static ProjectSettings fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;

    bool contains(const QString &name) const;
    // The trimmed value; empty when missing.
    QString value(const QString &name) const;

    // The trimmed value if present and not empty, else the fallback.
    QString getString(const QString &name, const QString &fallback = {}) const;
    // The trimmed value as a decimal integer, else the fallback.
    qint64 getInteger(const QString &name, qint64 fallback) const;
    // "1" and "true" (any case) are true, other text false; empty or missing gives the fallback.
    bool getBool(const QString &name, bool fallback) const;

    void setString(const QString &name, const QString &value);
    void setInteger(const QString &name, qint64 value);
    void setBool(const QString &name, bool value);
    void remove(const QString &name);

    // The lines as stored, in their order.
    const QStringList &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }

private:
    qsizetype indexOf(const QString &name) const;

    QStringList m_lines;
};

} // namespace loftwing
