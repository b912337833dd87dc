/*
 * Asks the desktop file manager over D-Bus to show files and folders. showItems first uses
 * serviceReachable to check that org.freedesktop.FileManager1 is registered on the bus or can be
 * started by it. It then turns each local path into a fully encoded file URI and sends a single
 * blocking ShowItems call. Success means only that a method reply, not an error, came back within
 * kCallTimeoutMs.
 */
#include "platform/filemanagerservice.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QUrl>

namespace loftwing {

namespace {
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
} // namespace

FileManagerService::FileManagerService() : FileManagerService(QDBusConnection::sessionBus())
{
}

FileManagerService::FileManagerService(const QDBusConnection &bus) : m_bus(bus)
{
}

bool FileManagerService::serviceReachable() const
{
    // A disconnected bus has no usable interface, so nothing is asked of it.
    QDBusConnectionInterface *bus = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!bus)
        return false;
    // This call blocks on the bus. An error reply reads as false and falls through to the
    // activatable check.
    if (bus->isServiceRegistered(kService).value())
        return true;
    // Not running yet: the bus may start it on the call.
    const QDBusReply<QStringList> activatable =
        m_bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                  QStringLiteral("/org/freedesktop/DBus"),
                                                  QStringLiteral("org.freedesktop.DBus"),
                                                  QStringLiteral("ListActivatableNames")),
                   QDBus::Block, kCallTimeoutMs);
    return activatable.isValid() && activatable.value().contains(kService);
}

bool FileManagerService::showItems(const QStringList &paths) const
{
    if (paths.isEmpty() || !serviceReachable())
        return false;
    QStringList uris;
    for (const QString &path : paths)
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("ShowItems"));
    // The second argument is the startup notification id, which a program without one leaves empty.
    call << uris << QString();
    // Any error or timeout reply gives false, even though the service looked reachable a moment
    // before.
    return m_bus.call(call, QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace loftwing
