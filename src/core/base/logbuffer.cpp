/*
 * Appends announce the inclusive range of indexes added; any removal announces only cleared, and
 * views then reload everything.
 */
#include "core/base/logbuffer.h"

namespace loftwing {

void LogBuffer::append(const QString &line)
{
    m_lines.append(line);
    const qsizetype index = m_lines.size() - 1;
    emit linesAppended(index, index);
}

void LogBuffer::append(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    // The first new index is the old count: three lines added to ten announce 10 to 12.
    const qsizetype first = m_lines.size();
    m_lines.append(lines);
    emit linesAppended(first, m_lines.size() - 1);
}

void LogBuffer::removeIf(const std::function<bool(const QString &)> &predicate)
{
    const qsizetype before = m_lines.size();
    m_lines.removeIf(predicate);
    if (m_lines.size() != before)
        emit cleared();
}

void LogBuffer::clear()
{
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    emit cleared();
}

} // namespace loftwing
