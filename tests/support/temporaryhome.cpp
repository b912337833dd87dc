#include "temporaryhome.h"

#include "core/base/programfolders.h"

namespace loftwing::test {

TemporaryHome::TemporaryHome()
{
    m_hadPrevious = qEnvironmentVariableIsSet("LOFTWING_HOME");
    m_previous = qgetenv("LOFTWING_HOME");
    qputenv("LOFTWING_HOME", m_dir.path().toUtf8());
    ProgramFolders::reset();
    m_hadBus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    m_previousBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TemporaryHome::~TemporaryHome()
{
    if (m_hadPrevious)
        qputenv("LOFTWING_HOME", m_previous);
    else
        qunsetenv("LOFTWING_HOME");
    ProgramFolders::reset();
    if (m_hadBus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousBus);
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
