#include "platform/suspendwatcher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace loftwing {

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

SuspendWatcher::SuspendWatcher(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService))
        return;
    m_available = bus.connect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), this,
                              SLOT(onPrepareForSleep(bool)));
    if (m_available)
        takeDelayLock();
}

void SuspendWatcher::takeDelayLock()
{
    QDBusInterface manager(kService, kPath, kInterface, QDBusConnection::systemBus());
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("sleep"), QStringLiteral("Loftwing"),
                     QStringLiteral("Laufende Übertragung beenden"), QStringLiteral("delay"));
    if (reply.isValid())
        m_delayLock = reply.value();
}

void SuspendWatcher::releaseDelayLock()
{
    m_delayLock = QDBusUnixFileDescriptor();
}

void SuspendWatcher::onPrepareForSleep(bool beforeSleep)
{
    if (beforeSleep)
        emit suspendRequested();
    else
        takeDelayLock();
}

} // namespace loftwing
