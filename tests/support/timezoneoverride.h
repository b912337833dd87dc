#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace loftwing::test {

// Sets TZ for the life of the object and puts the previous value back afterwards.
class TimeZoneOverride
{
public:
    explicit TimeZoneOverride(const char *zone)
        : m_hadPrevious(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneOverride()
    {
        if (m_hadPrevious)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneOverride(const TimeZoneOverride &) = delete;
    TimeZoneOverride &operator=(const TimeZoneOverride &) = delete;

private:
    bool m_hadPrevious;
    QByteArray m_previous;
};

} // namespace loftwing::test
