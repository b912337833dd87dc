#pragma once

#include <QDateTime>

namespace loftwing {

// The local time, for the log stamps written several times for every file of an upload.
// QDateTime::currentDateTime() asks the C library for the time zone each time, and glibc then
// looks at /etc/localtime again whenever TZ is not set. This clock takes the UTC time and adds
// the offset from UTC, which it asks for again once a second: a change to or from daylight
// saving time shows within that second.
class LocalClock
{
public:
    QDateTime now();

private:
    qint64 m_offsetTakenAtMs = 0;
    int m_offsetSeconds = 0;
    bool m_offsetKnown = false;
};

} // namespace loftwing
