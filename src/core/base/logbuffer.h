#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

namespace loftwing {

// The lines of the session log shown in the log panel. The view asks for lines by index, so a
// long log costs no widget per line.
class LogBuffer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    qsizetype count() const { return m_lines.size(); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    // The line at index; empty beyond the end.
    QString line(qsizetype index) const { return m_lines.value(index); }
    const QStringList &lines() const { return m_lines; }

    void append(const QString &line);
    // Appends several lines with one announcement.
    void append(const QStringList &lines);
    void clear();
    // Removes every line for which the predicate holds.
    void removeIf(const std::function<bool(const QString &)> &predicate);

signals:
    void linesAppended(qsizetype first, qsizetype last);
    void cleared();

private:
    QStringList m_lines;
};

} // namespace loftwing
