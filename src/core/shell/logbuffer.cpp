#include "core/shell/logbuffer.h"

namespace loftwing {

void LogBuffer::append(const QString &line)
{
    m_lines.append(line);
    const qsizetype index = m_lines.size() - 1;
    emit linesAppended(index, index);
}

void LogBuffer::clear()
{
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    emit cleared();
}

} // namespace loftwing
