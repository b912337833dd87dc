#pragma once

#include <QDBusConnection>
#include <QStringList>

namespace loftwing {

// The desktop's file manager as the freedesktop.org interface "org.freedesktop.FileManager1"
// offers it on the session bus: ShowItems opens a window of the folder that holds each file or
// folder, with the item selected. Nautilus, Dolphin, Nemo, Caja, Thunar and others answer it.
//
// Without a session bus, or without a file manager on it that is running or can be started by
// the bus, nothing is shown. A call waits at most kCallTimeoutMs.
class FileManagerService
{
public:
    // On the session bus.
    FileManagerService();
    // On the given bus (tests answer the calls themselves on a private bus).
    explicit FileManagerService(const QDBusConnection &bus);

    static constexpr int kCallTimeoutMs = 3000;

    // True when a file manager took the request for the local paths.
    bool showItems(const QStringList &paths) const;

private:
    bool serviceReachable() const;

    QDBusConnection m_bus;
};

} // namespace loftwing
