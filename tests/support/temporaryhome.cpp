#include "temporaryhome.h"

#include "core/base/programfolders.h"

namespace loftwing::test {

TemporaryHome::TemporaryHome()
{
    m_hadPrevious = qEnvironmentVariableIsSet("LOFTWING_HOME");
    m_previous = qgetenv("LOFTWING_HOME");
    qputenv("LOFTWING_HOME", m_dir.path().toUtf8());
    ProgramFolders::reset();
}

TemporaryHome::~TemporaryHome()
{
    if (m_hadPrevious)
        qputenv("LOFTWING_HOME", m_previous);
    else
        qunsetenv("LOFTWING_HOME");
    ProgramFolders::reset();
}

QString TemporaryHome::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString TemporaryHome::file(const QString &relativePath) const
{
    return path() + relativePath;
}

} // namespace loftwing::test
